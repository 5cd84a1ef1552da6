// The unwritten changes of a workspace, one step each, to be taken back and done again.
#pragma once

#include <vector>

#include "ops/workspace.h"

namespace ops {

// Each step keeps the workspace as it was before the change. What the drive
// holds is never undone: a step is only taken back while the drive's index
// files are as they were when it was kept, so once anything was written (or
// read afresh) the steps before are dropped.
class UndoHistory {
 public:
  // Before an unwritten change to ws; clears what could be done again.
  void record(const Workspace& ws);
  // ws back to the state before the last change; false when there is none.
  bool undo(WorkspacePtr& ws);
  // ws forward again after an undo; false when there is none.
  bool redo(WorkspacePtr& ws);
  [[nodiscard]] bool canUndo(const Workspace& ws) const;
  [[nodiscard]] bool canRedo(const Workspace& ws) const;
  void clear();

 private:
  // Steps kept for another state of the drive are dropped.
  void forgetStale(const Workspace& ws);

  std::vector<WorkspacePtr> undone_;  // oldest first
  std::vector<WorkspacePtr> redone_;  // the next to redo last
};

}  // namespace ops
