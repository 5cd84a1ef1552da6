// How reports quote what came from outside: list lines and paths, kept to a readable length.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ops/vocabulary.h"

namespace ops {

// The text as a report line shows it: whole up to a couple of hundred bytes,
// longer ones cut at a UTF-8 character and ended with an ellipsis (a list
// line may be a megabyte long).
[[nodiscard]] std::string shortened(std::string_view text);

// The heading, then one indented line per entry, "path: reason" (the reason
// left out when empty); empty when there are no entries.
[[nodiscard]] std::string refusalList(std::string_view heading,
                                      const std::vector<Refusal>& entries);

}  // namespace ops
