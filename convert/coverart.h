// The cover an MP3 keeps: the source's picture made small enough for a player.
#pragma once

#include <string>

struct AVStream;

namespace convert {

// The longest side a kept cover may have, in pixels.
inline constexpr int kCoverMaxSide = 300;

// The picture of an attached-picture stream as a JPEG of at most 300x300
// (scaled down keeping its shape, never up); empty when it cannot be decoded.
[[nodiscard]] std::string jpegCover(const AVStream& picture);

}  // namespace convert
