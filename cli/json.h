// JSON string literals for the commands' --json output.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// A JSON string literal of UTF-8 text; bytes that are no UTF-8 (a host name may
// hold any) become U+FFFD so the line stays valid JSON.
[[nodiscard]] std::string jsonString(std::string_view utf8);

}  // namespace cli
