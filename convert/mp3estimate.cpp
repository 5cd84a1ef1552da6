// Expected sizes of converted files, for the capacity gauge.
#include "convert/mp3estimate.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace convert {

namespace {

// [VBR quality 0-9]: typical average kbit/s of music at 44.1 kHz stereo.
constexpr std::array<int, 10> kVbrKbps = {245, 225, 190, 175, 165, 130, 115, 100, 85, 65};

// The ID3v2 tag (the kilobyte of padding it is written with, and room for
// its texts), the info frame and the ID3v1 tag.
constexpr std::int64_t kTagBytes = 1024 + 512 + 418 + 128;
// A kept cover: a 300x300 JPEG rarely needs more.
constexpr std::int64_t kCoverBytes = 30 * 1024;

}  // namespace

int expectedKbps(const ConvertOptions& options) {
  if (options.mode == ConvertOptions::Mode::Cbr) return nearestCbrBitrate(options.bitrate);
  return kVbrKbps[static_cast<std::size_t>(std::clamp(options.quality, 0, 9))];
}

std::int64_t estimateMp3Bytes(double seconds, const ConvertOptions& options, double sampledKbps) {
  if (!(seconds > 0)) return 0;
  const bool measured = options.mode == ConvertOptions::Mode::Vbr && sampledKbps > 0;
  const double kbps = measured ? sampledKbps : expectedKbps(options);
  const double audio = seconds * kbps * 1000.0 / 8.0;
  return static_cast<std::int64_t>(std::ceil(audio)) + kTagBytes +
         (options.keepCover ? kCoverBytes : 0);
}

}  // namespace convert
