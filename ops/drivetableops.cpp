// The drive table as the front ends see it: letters, their folders, and which hold a player.
#include <system_error>

#include "ops/drivelist.h"
#include "ops/workspacestate.h"
#include "platform/drive.h"
#include "platform/drivetable.h"

namespace fs = std::filesystem;

namespace ops {

DriveEntries loadDriveTable(bool assignMounts) {
  const platform::DriveTable table = platform::DriveTable::load(assignMounts);
  DriveEntries entries;
  for (const platform::DriveEntry& entry : table.entries())
    entries.push_back({entry.letter, entry.folder, entry.volumeName});
  return entries;
}

DriveRef driveFor(const DriveEntries& table, char letter) {
  const platform::Drive drive = platform::Drive::fromTable(toDriveTable(table), letter);
  return {drive.letter(), drive.root()};
}

char letterOf(const DriveEntries& table, const fs::path& folder) {
  std::error_code ec;
  for (const DriveEntry& entry : table) {
    if (fs::equivalent(entry.folder, folder, ec)) return entry.letter;
  }
  return 0;
}

char driveHolding(const DriveEntries& table, const fs::path& hostPath) {
  return toDriveTable(table).driveOf(hostPath);
}

bool holdsPlayerLayout(const fs::path& folder) { return platform::holdsPlayerLayout(folder); }

}  // namespace ops
