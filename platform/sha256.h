// SHA-256 (FIPS 180-4) over bytes fed in pieces.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  void update(std::string_view bytes);
  // The digest of everything fed; the object is then reset for new input.
  [[nodiscard]] Digest finish();
  // finish() as 64 lower-case hexadecimal digits.
  [[nodiscard]] std::string finishHex();

 private:
  void compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_{};
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes fed
};

}  // namespace platform
