// A recording is proposed by its length, whatever its tags, and decided by its audio alone.
#include "tracks/recordingindex.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "device/subitems.h"

namespace {

tracks::TrackRow row(const char* caption, const char* title, const char* duration) {
  tracks::TrackRow r;
  r.caption = caption;
  r.sub[device::kTitle] = title;
  r.sub[device::kArtist] = "Unknown Artist";
  r.sub[device::kAlbum] = "Unknown Album";
  r.sub[device::kDuration] = duration;
  return r;
}

TEST(RecordingIndex, TheAudioDecidesAmongRowsOfAboutTheSameLength) {
  // What each row's audio is; a row not listed has no digest.
  const std::map<std::string, tracks::AudioIdentity> audio = {
      {"TRACK001.MP3", {{"aaa"}, ""}},      {"TRACK002.MP3", {{"bbb"}, ""}},
      {"TRACK003.MP3", {{"ccc"}, ""}},      {"/pc/retagged.mp3", {{"aaa"}, ""}},
      {"/pc/other.mp3", {{"ddd"}, ""}},     {"/pc/far.mp3", {{"aaa"}, ""}},
      {"/pc/song.flac", {{"ccc"}, "src1"}},  // remembered as converted to TRACK003's audio
      {"/pc/new.flac", {{}, "src2"}},       {"/pc/new copy.flac", {{}, "src2"}},
  };
  std::map<std::string, int> reads;
  tracks::RecordingIndex index([&](const tracks::TrackRow& r) {
    ++reads[r.caption];
    const auto it = audio.find(r.caption);
    return it != audio.end() ? it->second : tracks::AudioIdentity{};
  });
  index.add(row("TRACK001.MP3", "Track 01", "200"));
  index.add(row("TRACK002.MP3", "Track 01", "200"));
  index.add(row("TRACK003.MP3", "Song", "100"));
  index.add(row("TRACK004.MP3", "Track 01", ""));
  struct Case {
    tracks::TrackRow candidate;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {row("/pc/retagged.mp3", "Other title", "201"), "TRACK001.MP3"},
      {row("/pc/other.mp3", "Track 01", "200"), std::nullopt},  // same tags, other audio
      {row("/pc/far.mp3", "Track 01", "203"), std::nullopt},    // length says no
      {row("/pc/song.flac", "Song", "99"), "TRACK003.MP3"},
      {row("/pc/new.flac", "New", "300"), std::nullopt},
      {row("/pc/new copy.flac", "New", "300"), "/pc/new.flac"},  // pending against pending
      {row("/pc/untimed.mp3", "Track 01", ""), std::nullopt},
      {row("/pc/unread.mp3", "Track 01", "200"), std::nullopt},  // no digest matches nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(index.findOrAdd(c.candidate), c.found) << c.candidate.caption;
  EXPECT_EQ(reads["TRACK001.MP3"], 1) << "each row's audio is read once";
  EXPECT_EQ(reads["TRACK004.MP3"], 0) << "a row of no length is never read";
  EXPECT_EQ(reads["/pc/far.mp3"], 0) << "a row with no candidate is not read";
}

}  // namespace
