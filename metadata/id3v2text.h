// The texts of ID3v2 frames: the four encodings, read the classic way or the Unicode way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace metadata::id3v2text {

inline constexpr std::uint8_t kLatin = 0;
inline constexpr std::uint8_t kUtf16 = 1;
inline constexpr std::uint8_t kUtf16Be = 2;
inline constexpr std::uint8_t kUtf8 = 3;

// A text read the Unicode way, as UTF-8 and as the CP932 bytes a row keeps.
struct Text {
  std::string bytes;
  std::string spelling;
};

// A comment's or link's description and text, each behind the encoding byte.
struct DescribedParts {
  std::string description;
  std::string text;
};

// Without leading and trailing bytes <= 0x20.
[[nodiscard]] std::string trim(std::string_view text);
[[nodiscard]] bool isUtf16(std::uint8_t encoding);

// The classic reading: UTF-16 (encoding byte 1) converted to CP932 a unit at
// a time, anything else byte for byte; trimmed of bytes <= 0x20.
[[nodiscard]] std::string decodeText(std::string_view frame);
// The text after a comment's (languageBytes 3) or link's (0) description.
[[nodiscard]] std::string decodeDescribedText(std::string_view frame, std::size_t languageBytes);

// The Unicode reading: encodings 0 to 3 (UTF-16 in the order its byte-order
// mark gives, UTF-16BE without one), the first value up to its terminator,
// trimmed of bytes <= 0x20. Encoding 0 is spelled in codePage and keeps its
// bytes; the others become CP932 bytes ("?" for what CP932 lacks). Any other
// encoding gives nothing.
[[nodiscard]] Text readText(std::string_view frame, std::string_view codePage);
// The text after a description, the Unicode way; nothing when the
// description has no terminator.
[[nodiscard]] Text readDescribedText(std::string_view frame, std::size_t languageBytes,
                                     std::string_view codePage);
// Description and text of a comment or link; nullopt when the description never ends.
[[nodiscard]] std::optional<DescribedParts> describedParts(std::string_view frame,
                                                           std::size_t languageBytes);

}  // namespace metadata::id3v2text
