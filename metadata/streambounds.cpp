// The tags around an MPEG audio stream, found from their fixed places.
#include "metadata/streambounds.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "metadata/bytes.h"
#include "metadata/bytesource.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"

namespace metadata {

namespace {

constexpr std::size_t kApeFooterBytes = 32;
constexpr std::uint32_t kApeHasHeader = 0x80000000u;

// Reads four bytes as little-endian: the loop runs i from 3 down to 0, so the byte at at+3 ends
// highest; bytes 20 00 00 00 give 32.
std::uint32_t le32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

std::int64_t streamStart(ByteSource& src) {
  std::string header;
  TagInfo tag;
  // No readable ID3 header at offset 0 puts the stream's start at 0.
  if (!readExact(src, 0, TID3v2::kHeaderSize, header) || !tag.DecodeHeader(header) || !tag.isID3())
    return 0;
  tag.FileSize = src.size();
  // The clamp keeps start within the file, so a tag that claims more bytes than the file has puts
  // the start at its end.
  return std::clamp<std::int64_t>(tag.TagSize(), 0, src.size());
}

std::int64_t streamEnd(ByteSource& src, std::int64_t start) {
  std::int64_t end = src.size();
  std::string bytes;
  // The ID3v1 block counts only when it fits wholly after start, so it cannot overlap the ID3v2
  // tag.
  if (end - start >= static_cast<std::int64_t>(TID3v1::kBlockSize) &&
      readExact(src, end - static_cast<std::int64_t>(TID3v1::kBlockSize), 3, bytes) &&
      bytes == "TAG")
    end -= static_cast<std::int64_t>(TID3v1::kBlockSize);
  if (end - start < static_cast<std::int64_t>(kApeFooterBytes) ||
      !readExact(src, end - static_cast<std::int64_t>(kApeFooterBytes), kApeFooterBytes, bytes) ||
      !ByteView(bytes).matches(0, "APETAGEX"))
    return end;
  // The size counts the items and the footer; a header before them is flagged.
  std::int64_t size = le32(bytes, 12);
  // Bit 31 of the flags word at offset 20 marks a 32-byte header before the items; a size field of
  // 1000 with it set takes 1032 bytes off.
  if ((le32(bytes, 20) & kApeHasHeader) != 0) size += static_cast<std::int64_t>(kApeFooterBytes);
  // An APE size larger than the room after start is taken as no APE tag, and end stays where it
  // was.
  return size <= end - start ? end - size : end;
}

}  // namespace

StreamBounds streamBounds(ByteSource& src) {
  StreamBounds bounds;
  bounds.start = streamStart(src);
  bounds.end = std::max(streamEnd(src, bounds.start), bounds.start);
  return bounds;
}

}  // namespace metadata
