// One file converted to MP3: decoded, resampled to 44.1 kHz stereo, encoded, tagged.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "convert/convertoptions.h"

namespace convert {

struct ConvertControl {
  // The fraction done (0 to 1), from the decoded position against the
  // length (the bytes read when the file states none); called from the
  // converting thread once per decoded frame.
  std::function<void(double fraction)> progress;
  // Checked once per decoded frame; when set the conversion stops.
  const std::atomic<bool>* cancel = nullptr;
};

struct ConvertResult {
  bool ok = false;
  bool cancelled = false;
  std::string problem;  // plain words, when not ok
  // Plain words, when ok but the source had damaged data that was skipped
  // (the MP3 then lacks that audio, or has a gap).
  std::string warning;
};

// Converts source into target, an MP3 with an LAME/Xing info frame (its
// duration), an ID3v2.3 tag in UTF-16 (title, artist, album, track, year,
// genre, comment; a JPEG cover of at most 300x300 with keepCover) and an
// ID3v1 tag in CP932. Written under a hidden temporary name in target's
// folder and renamed over target when complete: target is never a half file.
// A failed or cancelled conversion leaves neither file.
[[nodiscard]] ConvertResult convertToMp3(const std::filesystem::path& source,
                                         const std::filesystem::path& target,
                                         const ConvertOptions& options,
                                         const ConvertControl& control = {});

// The bit rate, kbit/s, the options give this source's audio: a stretch of a
// couple of seconds from its middle, decoded and encoded, its bytes counted.
// VBR depends on the music (a quiet piano takes a third of a full band); 0
// when the source cannot be decoded.
[[nodiscard]] double sampledKbps(const std::filesystem::path& source,
                                 const ConvertOptions& options);

}  // namespace convert
