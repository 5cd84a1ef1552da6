// JSON string literals for the commands' --json output.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// A JSON string literal of UTF-8 text; bytes that are no UTF-8 (a host name may
// hold any) become U+FFFD so the line stays valid JSON.
[[nodiscard]] std::string jsonString(std::string_view utf8);
// The text with control characters (ESC, BEL, newline ...) escaped as in a
// JSON literal, so tag text cannot move a terminal's cursor or split a line;
// with json, quotes and backslashes are escaped too.
[[nodiscard]] std::string escapedText(std::string_view utf8, bool json = false);

}  // namespace cli
