// The frames of an ID3v2 tag: their headers, the version 4 size rule and the format flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace metadata {

class ByteSource;

struct ID3v2FrameLayout {
  std::uint8_t version = 0;
  // Where the frames start (after any extended header) and where the tag ends.
  std::int64_t start = 0;
  std::int64_t end = 0;
  // Version 4 sizes 7 bits a byte, and the format flags honoured.
  bool current = false;
  // Version 4: the header says every frame is unsynchronised.
  bool allUnsynchronised = false;
};

// Hands each frame's identifier and the first maxData bytes of its data
// (padded with zeros to maxData) to take, in tag order, until padding, the
// end of the tag, or a frame that reaches past what src holds.
void walkID3v2Frames(ByteSource& src, const ID3v2FrameLayout& layout, std::size_t maxData,
                     const std::function<void(std::string_view id, const std::string& data)>& take);

}  // namespace metadata
