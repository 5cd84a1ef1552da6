// The ID3v2 frame walk and what the frame headers say about the data.
#include "metadata/id3v2frames.h"

#include <algorithm>

#include "metadata/bytes.h"
#include "metadata/bytesource.h"
#include "metadata/unsynchronisation.h"

namespace metadata {

namespace {

constexpr std::size_t kFrameHeaderV2 = 6;
constexpr std::size_t kFrameHeaderV34 = 10;
// Format flags: version 3 in byte 9 of the frame header, version 4 likewise.
constexpr std::uint8_t kCompressedV3 = 0x80;
constexpr std::uint8_t kEncryptedV3 = 0x40;
constexpr std::uint8_t kCompressedV4 = 0x08;
constexpr std::uint8_t kEncryptedV4 = 0x04;
constexpr std::uint8_t kUnsynchronisedV4 = 0x02;
constexpr std::uint8_t kDataLengthV4 = 0x01;
constexpr std::size_t kDataLengthBytes = 4;

// Version 4 frame sizes are 7 bits a byte, but some writers put plain numbers
// there all the same: the 7-bit reading is taken unless it lands on no frame
// while the plain one does.
std::uint32_t frameSizeV4(ByteSource& src, const ByteView& header, std::int64_t dataStart,
                          std::int64_t tagEnd) {
  const std::uint32_t plain = *header.be32(4);
  const std::optional<std::uint32_t> sevenBits = header.syncsafe32(4);
  if (!sevenBits || *sevenBits == plain) return plain;
  const std::uint32_t syncsafe = *sevenBits;
  const auto landsOnFrame = [&](std::uint32_t size) {
    const std::int64_t next = dataStart + size;
    if (next >= tagEnd) return next == tagEnd;
    std::string id;
    if (!src.readAt(next, 4, id)) return false;
    if (id.empty() || id[0] == '\0') return true;  // padding
    return id.size() == 4 && std::all_of(id.begin(), id.end(), [](char c) {
             return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
  };
  return landsOnFrame(syncsafe) || !landsOnFrame(plain) ? syncsafe : plain;
}

// Compressed or encrypted data holds no text to read.
bool opaque(const ID3v2FrameLayout& layout, std::uint8_t formatFlags) {
  if (layout.version == 3) return formatFlags & (kCompressedV3 | kEncryptedV3);
  return layout.version == 4 && (formatFlags & (kCompressedV4 | kEncryptedV4));
}

// Version 4 data as it was before its format flags: without the data-length
// indicator, resynchronised.
void undoFormatV4(const ID3v2FrameLayout& layout, std::uint8_t formatFlags, std::string& data) {
  if (formatFlags & kDataLengthV4) data.erase(0, std::min(data.size(), kDataLengthBytes));
  if (layout.allUnsynchronised || (formatFlags & kUnsynchronisedV4))
    data = undoUnsynchronisation(data);
}

}  // namespace

// Without layout.current neither the format flags nor 7-bit sizes are looked
// at, as the player's own tools wrote their frames.
void walkID3v2Frames(
    ByteSource& src, const ID3v2FrameLayout& layout, std::size_t maxData,
    const std::function<void(std::string_view id, const std::string& data)>& take) {
  const bool v2 = layout.version == 2;
  const bool v4 = layout.current && layout.version == 4;
  const std::size_t headerSize = v2 ? kFrameHeaderV2 : kFrameHeaderV34;
  const std::size_t idSize = v2 ? 3 : 4;
  // Room for what the flags take out before maxData bytes of data remain.
  const std::size_t rawMax = v4 ? 2 * maxData + kDataLengthBytes : maxData;
  std::int64_t pos = layout.start;
  std::string header;
  std::string data;
  while (pos < layout.end && pos < src.size()) {
    if (!readExact(src, pos, headerSize, header)) return;
    if (header[0] < 'A' || header[0] > 'Z') return;  // padding or the end of the frames
    const ByteView view(header);
    const std::int64_t dataStart = pos + static_cast<std::int64_t>(headerSize);
    std::uint32_t size = v2 ? *view.be24(3) : *view.be32(4);
    if (v4) size = frameSizeV4(src, view, dataStart, layout.end);
    // A size with the top bit set is no frame a sane writer makes; stop rather than jump.
    if (size & 0x80000000u) return;
    pos = dataStart + size;
    const std::uint8_t formatFlags = view.u8(9);
    if (layout.current && !v2 && opaque(layout, formatFlags)) continue;
    if (!readExact(src, dataStart, std::min<std::size_t>(size, rawMax), data)) return;
    if (v4) undoFormatV4(layout, formatFlags, data);
    data.resize(maxData, '\0');
    take(std::string_view(header.data(), idSize), data);
  }
}

}  // namespace metadata
