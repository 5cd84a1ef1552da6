// The unwritten changes of a workspace, one step each: copies of the workspace kept before each.
#include "ops/undohistory.h"

#include "ops/workspacestate.h"

namespace ops {

namespace {

// Each step is a whole copy of the lists: a few dozen, the oldest going first.
constexpr std::size_t kMaxSteps = 32;

// The same drive with the same index files: a copy kept then holds nothing the drive has not.
bool sameDriveState(const Workspace& a, const Workspace& b) {
  return a.drive.root() == b.drive.root() && a.base.trackIndex == b.base.trackIndex &&
         a.base.rootList == b.base.rootList && a.base.playlists == b.base.playlists;
}

bool stepsFit(const std::vector<WorkspacePtr>& steps, const Workspace& ws) {
  return !steps.empty() && sameDriveState(*steps.back(), ws);
}

// The step taken off one stack; the workspace it replaces goes on the other.
bool swapStep(std::vector<WorkspacePtr>& from, std::vector<WorkspacePtr>& to, WorkspacePtr& ws) {
  if (!stepsFit(from, *ws)) return false;
  to.push_back(ws);
  ws = copyWorkspace(*from.back());
  from.pop_back();
  return true;
}

}  // namespace

void UndoHistory::record(const Workspace& ws) {
  forgetStale(ws);
  if (undone_.size() >= kMaxSteps) undone_.erase(undone_.begin());
  undone_.push_back(copyWorkspace(ws));
  redone_.clear();
}

bool UndoHistory::undo(WorkspacePtr& ws) {
  forgetStale(*ws);
  return swapStep(undone_, redone_, ws);
}

bool UndoHistory::redo(WorkspacePtr& ws) {
  forgetStale(*ws);
  return swapStep(redone_, undone_, ws);
}

bool UndoHistory::canUndo(const Workspace& ws) const { return stepsFit(undone_, ws); }

bool UndoHistory::canRedo(const Workspace& ws) const { return stepsFit(redone_, ws); }

void UndoHistory::clear() {
  undone_.clear();
  redone_.clear();
}

void UndoHistory::forgetStale(const Workspace& ws) {
  if (!undone_.empty() && !sameDriveState(*undone_.back(), ws)) undone_.clear();
  if (!redone_.empty() && !sameDriveState(*redone_.back(), ws)) redone_.clear();
}

}  // namespace ops
