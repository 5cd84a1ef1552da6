// The audio fixtures of the conversion tests and what their tags hold.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "metadata/mpegaudio.h"

namespace convertfixtures {

// Made by tests/fixtures/make_audio_fixtures.sh.
struct AudioFixture {
  const char* file;
  const char* title;  // UTF-8, as every text here
  const char* artist;
  const char* album;
  int track;
  const char* year;
  const char* genre;
  const char* comment;
};

inline constexpr AudioFixture kAudioFixtures[] = {
    {"tone_flac_s44_cover.flac", "日本語のタイトル", "Исполнитель", "Album ФЛАК", 3, "2001", "Rock",
     "コメント"},
    {"tone_vorbis_m48.ogg", "Песня", "Группа", "Альбом", 7, "1999", "Jazz", "вечер"},
    {"tone_opus_s48.opus", "オーパス", "歌手", "アルバム", 12, "2015", "Pop", "opus note"},
    {"tone_aac_m22.m4a", "東京", "Mono Artist", "AAC Album", 1, "2020", "Blues", "m4a comment"},
    {"tone_pcm_s44.wav", "Wave Title", "Wave Artist", "Wave Album", 5, "1987", "Techno",
     "riff info"},
};

inline std::filesystem::path fixture(const char* name) {
  const char* source = std::getenv("TRACKDECK_SOURCE_DIR");
  return std::filesystem::path(source != nullptr ? source : ".") / "tests" / "fixtures" / name;
}

// The FLAC fixture with 64 bytes of its audio frames garbled, past the
// picture: their checksums fail, the rest decodes.
inline std::string damagedFlac() {
  std::ifstream in(fixture("tone_flac_s44_cover.flac"), std::ios::binary);
  std::string flac{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (std::size_t at = flac.size() * 6 / 10; at < flac.size() * 6 / 10 + 64; ++at)
    flac[at] = static_cast<char>(flac[at] ^ 0x5A);
  return flac;
}

// The names in a folder, hidden ones included: what a conversion left behind.
inline std::string listing(const std::filesystem::path& folder) {
  std::string names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names += entry.path().filename().string() + " ";
  return names;
}

// A stream the player takes: MPEG-1 Layer III at 44.1 kHz, two channels, about a second.
inline void expectPlayableSecond(const std::filesystem::path& mp3, const std::string& row) {
  metadata::TMPEGaudio audio;
  ASSERT_TRUE(audio.ReadFromFile(mp3)) << row;
  EXPECT_TRUE(audio.FGetValid()) << row;
  EXPECT_EQ(audio.FGetVersion(), "MPEG 1") << row;
  EXPECT_EQ(audio.FGetLayer(), "Layer III") << row;
  EXPECT_EQ(audio.FGetSampleRate(), 44100) << row;
  EXPECT_NE(audio.FGetChannelMode(), "Mono") << row;
  EXPECT_NEAR(audio.FGetDuration(), 1.0, 0.1) << row;
}

}  // namespace convertfixtures
