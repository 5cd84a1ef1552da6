// The 10-byte header that opens an ID3v2 tag, and the extended header that may follow it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace metadata {

struct ID3v2Header {
  static constexpr std::size_t kSize = 10;
  static constexpr std::uint8_t kUnsynchronised = 0x80;
  static constexpr std::uint8_t kExtended = 0x40;
  static constexpr std::uint8_t kFooter = 0x10;

  std::array<char, 3> id{};
  std::uint8_t version = 0;
  std::uint8_t revision = 0;
  std::uint8_t flags = 0;
  std::array<std::uint8_t, 4> size{};

  // False when fewer than 10 bytes are given.
  bool decode(std::string_view bytes);
  // Header, body and a footer when flagged; the size bytes are taken whole
  // (top bits included). 0 when that would reach past fileSize.
  [[nodiscard]] std::int64_t tagSize(std::int64_t fileSize) const;
};

// The length of the extended header that opens a body of bodySize bytes (the
// bytes after the 10-byte header, resynchronised first in a version 3 tag),
// from its first 4 bytes: 0 when the header does not flag one, or when its
// size field is malformed or reaches past the body.
[[nodiscard]] std::int64_t extendedHeaderSize(const ID3v2Header& header, std::string_view sizeField,
                                              std::int64_t bodySize);

}  // namespace metadata
