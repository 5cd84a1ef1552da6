// Conversions between the CP932 bytes the tool stores and the host's UTF-8 and UTF-16.
#pragma once

#include <array>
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

// A code page tag texts may be spelled in: its iconv name and what the user sees.
struct CodePageName {
  std::string_view id;
  std::string_view label;
};

// The code pages offered for raw tag bytes, the player's own first.
inline constexpr std::array<CodePageName, 8> kTagCodePages = {{
    {"CP932", "Japanese (Shift-JIS, CP932)"},
    {"CP1252", "Western (Windows-1252)"},
    {"ISO-8859-1", "Western (ISO-8859-1)"},
    {"ISO-8859-15", "Western (ISO-8859-15)"},
    {"CP1250", "Central European (Windows-1250)"},
    {"CP1251", "Cyrillic (Windows-1251)"},
    {"CP936", "Chinese Simplified (GBK, CP936)"},
    {"CP949", "Korean (CP949)"},
}};

// Whether id names one of kTagCodePages (case aside); canonical gets its spelling there.
[[nodiscard]] bool isTagCodePage(std::string_view id, std::string* canonical = nullptr);

// Bytes in the code page (an iconv name) to UTF-8; a byte it cannot decode
// becomes "?". "UTF-8" checks UTF-8 the same way.
[[nodiscard]] std::string toUtf8(std::string_view bytes, std::string_view codePage);

// UTF-16 code units (two bytes each, a trailing odd byte ignored) to UTF-8, up
// to the first zero unit; a lone surrogate becomes U+FFFD.
[[nodiscard]] std::string utf16ToUtf8(std::string_view bytes, bool bigEndian);

}  // namespace platform
