// Where the frames of an MPEG audio file lie between its leading and trailing tags.
#pragma once

#include <cstdint>

namespace metadata {

class ByteSource;

struct StreamBounds {
  std::int64_t start = 0;  // after an ID3v2 tag at the start of the file
  std::int64_t end = 0;    // before an APE tag and an ID3v1 tag at its end
};

// Reads the ID3v2 header, the ID3v1 block and an APE footer; a tag that does
// not fit between the other parts is taken as no tag. A failed read counts as
// no tag there, so the bounds always satisfy 0 <= start <= end <= size.
[[nodiscard]] StreamBounds streamBounds(ByteSource& src);

}  // namespace metadata
