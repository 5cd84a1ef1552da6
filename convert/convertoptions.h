// How a file is encoded when it is converted to MP3.
#pragma once

#include <array>

namespace convert {

// The standard MPEG-1 Layer III rates a CBR conversion may use, kbit/s.
inline constexpr std::array<int, 6> kCbrBitrates = {128, 160, 192, 224, 256, 320};

// The standard rate nearest to kbps (the lower one of two as near).
[[nodiscard]] constexpr int nearestCbrBitrate(int kbps) {
  const auto distance = [kbps](int rate) { return rate > kbps ? rate - kbps : kbps - rate; };
  int best = kCbrBitrates.front();
  for (const int rate : kCbrBitrates)
    if (distance(rate) < distance(best)) best = rate;
  return best;
}

struct ConvertOptions {
  enum class Mode { Vbr, Cbr };
  Mode mode = Mode::Vbr;
  int quality = 2;         // VBR: 0 (best, largest) to 9
  int bitrate = 192;       // CBR, kbit/s: 128 to 320
  bool keepCover = false;  // the source's picture, at most 300x300, as a JPEG
  // Applied to the decoded audio before encoding (levelling); 0 leaves it untouched.
  double gainDb = 0;
};

}  // namespace convert
