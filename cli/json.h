// JSON string literals for the commands' --json output.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ops/vocabulary.h"

namespace cli {

// What --json prints: objects with named fields, or (--json=1, deprecated)
// the shape of earlier versions, whose track fields were a positional array.
enum class JsonShape { Text, Positional, Named };
// The shape an argument asks for: --json and --json=2 Named, --json=1
// Positional; nullopt when the argument is no --json.
[[nodiscard]] std::optional<JsonShape> jsonShapeOf(std::string_view arg);

// The tag texts of a row as one object: title, artist, album, track, year,
// genre and comment; with spaced, ", " and ": " between its parts.
[[nodiscard]] std::string jsonTags(const std::array<std::string, ops::kColumnCount>& texts,
                                   bool spaced);
// A whole number of a row's texts (size, seconds, rates) as a JSON number;
// null when the text holds none.
[[nodiscard]] std::string jsonWholeNumber(std::string_view text);

// A JSON string literal of UTF-8 text; bytes that are no UTF-8 (a host name may
// hold any) become U+FFFD so the line stays valid JSON.
[[nodiscard]] std::string jsonString(std::string_view utf8);
// The text with control characters (ESC, BEL, newline ...) escaped as in a
// JSON literal, so tag text cannot move a terminal's cursor or split a line;
// with json, quotes and backslashes are escaped too.
[[nodiscard]] std::string escapedText(std::string_view utf8, bool json = false);

}  // namespace cli
