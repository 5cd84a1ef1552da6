// The ID3v2 tag header, the tag size rule and the extended header.
#include "metadata/id3v2header.h"

#include <algorithm>

#include "metadata/bytes.h"

namespace metadata {

bool ID3v2Header::decode(std::string_view bytes) {
  if (bytes.size() < kSize) return false;
  std::copy_n(bytes.begin(), 3, id.begin());
  version = static_cast<std::uint8_t>(bytes[3]);
  revision = static_cast<std::uint8_t>(bytes[4]);
  flags = static_cast<std::uint8_t>(bytes[5]);
  for (std::size_t i = 0; i < 4; ++i) size[i] = static_cast<std::uint8_t>(bytes[6 + i]);
  return true;
}

std::int64_t ID3v2Header::tagSize(std::int64_t fileSize) const {
  std::int64_t total = (std::int64_t{size[0]} << 21) + (std::int64_t{size[1]} << 14) +
                       (std::int64_t{size[2]} << 7) + size[3];
  total += static_cast<std::int64_t>(kSize);
  if (flags & kFooter) total += 10;
  return total > fileSize ? 0 : total;
}

std::int64_t extendedHeaderSize(const ID3v2Header& header, std::string_view sizeField,
                                std::int64_t bodySize) {
  if (!(header.flags & ID3v2Header::kExtended) || header.version < 3) return 0;
  const ByteView view(sizeField);
  // Version 3 counts what follows the size field (6 bytes, or 10 with a CRC);
  // version 4 counts the whole, at least the size and the flag count, 7 bits a byte.
  const std::optional<std::uint32_t> field =
      header.version == 3 ? view.be32(0) : view.syncsafe32(0);
  if (!field) return 0;
  const std::int64_t size = header.version == 3 ? std::int64_t{*field} + 4 : std::int64_t{*field};
  return size >= 6 && size < bodySize ? size : 0;
}

}  // namespace metadata
