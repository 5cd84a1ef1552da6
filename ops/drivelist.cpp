// The drive box's list and the check that the loaded drive is still plugged in.
#include "ops/drivelist.h"

#include "ops/driveidentity.h"
#include "ops/workspacestate.h"
#include "ops/writesession.h"

namespace ops {

std::vector<DriveChoice> driveList(const DriveEntries& table) {
  std::vector<DriveChoice> choices;
  for (const DriveEntry& e : table) {
    std::error_code ec;
    if (std::filesystem::equivalent(e.folder, "/", ec)) continue;
    choices.push_back(
        {e.letter, e.folder, e.volumeName, hasPlayerLayout(platform::Drive(e.letter, e.folder))});
  }
  return choices;
}

bool driveGone(const Workspace& ws) {
  return ws.loaded() && ws.identity.known() && identifyDrive(ws.drive.root()) != ws.identity;
}

}  // namespace ops
