// Selected rows of a list moved to another place at once (a drag), as UP and DOWN move them.
#pragma once

#include <cstddef>

#include "ops/vocabulary.h"
#include "ops/workspace.h"

namespace ops {

// The selected rows of the list, in their order, put before the row at
// position (the row count: at the end), the others keeping theirs. A position
// on a selected row puts them where the first unselected row after it is.
// False when the order stays as it was.
bool moveSelectedTo(Workspace& ws, List list, std::size_t position);

}  // namespace ops
