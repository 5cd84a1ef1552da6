// The drive table as the front ends see it: letters, their folders, and which hold a player.
#include <system_error>

#include "ops/drivelist.h"
#include "ops/practiceplayer.h"
#include "ops/workspace.h"
#include "ops/workspacestate.h"
#include "platform/drive.h"
#include "platform/drivetable.h"

namespace fs = std::filesystem;

namespace ops {

// Copies the platform table into the front ends' entries, swapping in the practice player's fixed
// name for its volume name.
DriveEntries loadDriveTable(bool assignMounts) {
  const platform::DriveTable table = platform::DriveTable::load(assignMounts);
  DriveEntries entries;
  for (const platform::DriveEntry& entry : table.entries()) {
    // Named as such wherever drives are listed: its folder's name says little.
    entries.push_back({entry.letter, entry.folder,
                       isPracticePlayer(entry.folder) ? kPracticeVolumeName : entry.volumeName});
  }
  return entries;
}

// No drive for the letter gives a DriveRef that is not valid, which letterForFolder reads as a
// free letter.
DriveRef driveFor(const DriveEntries& table, char letter) {
  const platform::Drive drive = platform::Drive::fromTable(toDriveTable(table), letter);
  return {drive.letter(), drive.root()};
}

char letterOf(const DriveEntries& table, const fs::path& folder) {
  std::error_code ec;
  for (const DriveEntry& entry : table) {
    // fs::equivalent compares the files on disk, so another spelling or a link of the same folder
    // matches; a folder that no longer exists sets ec, compares unequal and is passed over.
    if (fs::equivalent(entry.folder, folder, ec)) return entry.letter;
  }
  return 0;
}

char letterForFolder(const DriveEntries& table, const fs::path& folder) {
  if (const char letter = letterOf(table, folder); letter != 0) return letter;
  // With d: and e: mapped and the folder unmapped, this gives 'f'; 'z' comes back only when d: to
  // y: are all taken.
  for (char c = 'd'; c <= 'y'; ++c) {
    if (!driveFor(table, c).valid()) return c;
  }
  return 'z';
}

char mapFolder(const fs::path& folder) { return platform::DriveTable::mapFolder(folder); }

FolderDrive openFolderAsPlayer(const fs::path& given, Layout layout) {
  FolderDrive opened;
  std::error_code ec;
  // Made absolute and normalised, so "a/../p" is checked and mapped as the working folder's "p".
  const fs::path folder = fs::absolute(given, ec).lexically_normal();
  if (!fs::is_directory(folder, ec)) {
    opened.error = "no such folder: " + folder.string();
    return opened;
  }
  // The host's own root is z:, never a player's drive: a layout there would litter the system.
  if (fs::equivalent(folder, "/", ec)) {
    opened.error = "the computer's root folder cannot be a player's drive";
    return opened;
  }
  if (!holdsPlayerLayout(folder)) {
    if (layout == Layout::Existing) {
      opened.error = kNoLayout;
      return opened;
    }
    // The layout is made under the lock of a drive with a provisional letter, read without mounts
    // assigned; mapFolder below then gives the letter that lasts.
    const HeldWorkspace made =
        lockAndLoad({letterForFolder(loadDriveTable(false), folder), folder}, layout);
    // Failing to lock or make the layout returns that outcome with letter 0, and the folder gets
    // no lasting letter.
    if (!made.ws) return {made.outcome, 0};
    opened.driveChanged = true;
  }
  // Reached both for a folder that already held the layout and for one just given it.
  opened.letter = mapFolder(folder);
  if (opened.letter == 0)
    opened.error = "no drive letter could be given to " + folder.string() +
                   " (d: to y: are all taken, or the drive table cannot be written)";
  return opened;
}

char driveHolding(const DriveEntries& table, const fs::path& hostPath) {
  return toDriveTable(table).driveOf(hostPath);
}

bool holdsPlayerLayout(const fs::path& folder) { return platform::holdsPlayerLayout(folder); }

}  // namespace ops
