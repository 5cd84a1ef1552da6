// A workspace copied whole, for work off the window's thread that may stop halfway.
#pragma once

#include "ops/workspace.h"

namespace ops {

// A workspace of its own with the same drive, lists and selections: what an
// operation changes in the copy leaves the original as it was.
[[nodiscard]] WorkspacePtr copyWorkspace(const Workspace& ws);

}  // namespace ops
