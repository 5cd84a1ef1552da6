// The practice player's tracks: short generated tunes as WAV files, with their tags.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ops::practice {

// UTF-8 texts, as a tagger on this computer would write them.
struct TuneTags {
  std::string title;
  std::string artist;
  std::string album;
  std::string genre;
  int track = 0;  // in its album, from 1
  int year = 0;
};

struct Tune {
  TuneTags tags;
  int seed = 0;         // which melody: every tune sounds different
  bool modern = false;  // written as an MP3 tagged ID3v2.4 UTF-8, not converted on the way in
};

// A dozen tunes in three albums, tagged in French, German and Spanish accents,
// Japanese and Cyrillic; one of them modern.
[[nodiscard]] const std::vector<Tune>& tunes();

// The playlists the practice player holds: a name, and tunes by their place in tunes() (from 0).
struct PracticeList {
  std::string name;  // UTF-8; the player's code page holds it whole
  std::vector<int> tunes;
};
[[nodiscard]] const std::vector<PracticeList>& practiceLists();

// A mono 16-bit PCM WAV file of the tune (about three seconds), its tags in an
// "id3 " chunk as ID3v2.4 UTF-8.
[[nodiscard]] std::string renderWav(const Tune& tune);

// An ID3v2.4 tag with every text frame in UTF-8 (encoding 3).
[[nodiscard]] std::string renderId3v24(const TuneTags& tags);

// The MP3's bytes with its ID3v2 tag (at the start) and ID3v1 tag (the last
// 128 bytes) replaced by the given ID3v2 tag alone.
[[nodiscard]] std::string retagged(std::string_view mp3, std::string_view id3v2);

}  // namespace ops::practice
