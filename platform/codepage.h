// Conversions between the CP932 bytes the tool stores and the host's UTF-8 and UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// CP932 (Shift-JIS, Windows table) to UTF-8; an undecodable byte becomes "?".
std::string cp932ToUtf8(std::string_view cp932);

// UTF-8 to CP932; a character CP932 lacks, or a malformed sequence, becomes "?".
std::string utf8ToCp932(std::string_view utf8);

// One UTF-16 code unit to CP932 (one or two bytes); a unit CP932 lacks
// (surrogates included) becomes "?".
std::string utf16UnitToCp932(char16_t unit);

}  // namespace platform
