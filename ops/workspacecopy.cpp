// A workspace copied whole.
#include "ops/workspacecopy.h"

#include <memory>

#include "ops/workspacestate.h"

namespace ops {

WorkspacePtr copyWorkspace(const Workspace& ws) { return std::make_shared<Workspace>(ws); }

}  // namespace ops
