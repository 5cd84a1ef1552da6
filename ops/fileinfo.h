// What a file of this computer holds as a track: its texts and its stream's figures.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "ops/vocabulary.h"

namespace ops {

// The MPEG audio stream as the analysis found it; the reset state when it found none.
struct StreamFigures {
  bool valid = false;
  std::string version;      // "MPEG 1"
  std::string layer;        // "Layer III"
  std::string channelMode;  // "Joint Stereo"
  unsigned bitRate = 0;     // kbit/s
  unsigned sampleRate = 0;  // Hz
  double duration = 0;      // seconds
  std::int64_t frames = 0;
  std::string encoder;  // UTF-8
};

// error: why the file cannot be read (no such file, not a regular file, ...);
// the rest is then empty.
struct FileInfo {
  std::string error;
  std::array<std::string, kColumnCount> texts;  // as a row shows them, UTF-8; kStatus empty
  StreamFigures stream;
  // A player's track (…/MUSIC/TRACK012.MP3) written levelled: its gain ("-4.5 dB").
  std::string gain;
};

// The file's tags, read as tags says, and its stream's figures.
[[nodiscard]] FileInfo readFileInfo(const std::filesystem::path& file, const TagSettings& tags);

}  // namespace ops
