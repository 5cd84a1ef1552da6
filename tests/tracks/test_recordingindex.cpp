// A recording is found again by title, artist, album and a length within a second.
#include "tracks/recordingindex.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "device/subitems.h"

namespace {

tracks::TrackRow row(const char* caption, const char* title, const char* album,
                     const char* duration, const char* unicodeTitle = "") {
  tracks::TrackRow r;
  r.caption = caption;
  r.sub[device::kTitle] = title;
  r.sub.unicode[device::kTitle] = unicodeTitle;
  r.sub[device::kArtist] = "Artist";
  r.sub[device::kAlbum] = album;
  r.sub[device::kDuration] = duration;
  return r;
}

TEST(RecordingIndex, FindsTheSameRecordingOnly) {
  tracks::RecordingIndex index;
  index.add(row("TRACK001.MP3", "Song", "Album", "200"));
  // Titles CP932 cannot spell: both "?" in bytes, told apart by their spelling.
  index.add(row("TRACK002.MP3", "?", "Album", "100", "\xd0\x94"));
  struct Case {
    tracks::TrackRow candidate;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {row("/pc/a.mp3", "SONG", "album", "201"), "TRACK001.MP3"},  // case, a second off
      {row("/pc/a.flac", "Song", "Album", "199"), "TRACK001.MP3"},
      {row("/pc/b.mp3", "Song", "Album", "202"), std::nullopt},  // two seconds off
      {row("/pc/c.mp3", "Song", "Other album", "200"), std::nullopt},
      {row("/pc/d.mp3", "Song", "Album", ""), std::nullopt},  // no length: never the same
      {row("/pc/e.mp3", "?", "Album", "100", "\xd0\x96"), std::nullopt},
      {row("/pc/f.mp3", "?", "Album", "100", "\xd0\x94"), "TRACK002.MP3"},
  };
  for (const Case& c : cases) EXPECT_EQ(index.find(c.candidate), c.found) << c.candidate.caption;

  tracks::RecordingIndex untitled;
  untitled.add(row("TRACK003.MP3", "", "", "50"));
  EXPECT_EQ(untitled.find(row("/pc/g.mp3", "", "", "50")), std::nullopt);
}

}  // namespace
