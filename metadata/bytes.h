// Bounds-checked reads of the numbers in tag and frame headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace metadata {

// A read view over bytes held elsewhere; every read checks the length first.
class ByteView {
 public:
  ByteView() = default;
  explicit ByteView(std::string_view bytes) : bytes_(bytes) {}

  [[nodiscard]] std::size_t size() const { return bytes_.size(); }
  [[nodiscard]] bool has(std::size_t pos, std::size_t count) const {
    return pos <= bytes_.size() && count <= bytes_.size() - pos;
  }
  // 0 past the end, so a cleared buffer reads as zero bytes.
  [[nodiscard]] std::uint8_t u8(std::size_t pos) const {
    return pos < bytes_.size() ? static_cast<std::uint8_t>(bytes_[pos]) : 0;
  }
  [[nodiscard]] std::optional<std::uint32_t> be24(std::size_t pos) const {
    if (!has(pos, 3)) return std::nullopt;
    return (std::uint32_t{u8(pos)} << 16) | (std::uint32_t{u8(pos + 1)} << 8) | u8(pos + 2);
  }
  [[nodiscard]] std::optional<std::uint32_t> be32(std::size_t pos) const {
    if (!has(pos, 4)) return std::nullopt;
    return (std::uint32_t{u8(pos)} << 24) | (std::uint32_t{u8(pos + 1)} << 16) |
           (std::uint32_t{u8(pos + 2)} << 8) | u8(pos + 3);
  }
  // Four 7-bit groups, most significant first; nullopt when a top bit is set.
  [[nodiscard]] std::optional<std::uint32_t> syncsafe32(std::size_t pos) const {
    const std::optional<std::uint32_t> plain = be32(pos);
    if (!plain || (*plain & 0x80808080u)) return std::nullopt;
    return (std::uint32_t{u8(pos)} << 21) | (std::uint32_t{u8(pos + 1)} << 14) |
           (std::uint32_t{u8(pos + 2)} << 7) | u8(pos + 3);
  }
  // The bytes at pos, or fewer (none) where the view ends.
  [[nodiscard]] std::string_view sub(std::size_t pos, std::size_t count) const {
    if (pos >= bytes_.size()) return {};
    return bytes_.substr(pos, count);
  }
  [[nodiscard]] bool matches(std::size_t pos, std::string_view text) const {
    return has(pos, text.size()) && bytes_.substr(pos, text.size()) == text;
  }

 private:
  std::string_view bytes_;
};

}  // namespace metadata
