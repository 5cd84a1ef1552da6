// The lines of dropped or given M3U lists that name nothing to add.
#pragma once

#include <string>
#include <vector>

#include "ops/vocabulary.h"

namespace ops {

// Each line of the M3U lists among names that names no file addFiles could
// take (not on this computer, not a file, a network address), in order, so a
// caller can say what it left out as an import does.
[[nodiscard]] std::vector<Refusal> listEntriesLeftOut(const std::vector<std::string>& names,
                                                      const DriveEntries& table);

}  // namespace ops
