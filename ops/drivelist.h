// The drives the window offers, which of them hold a player, and whether a read drive is gone.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ops/vocabulary.h"

namespace ops {

struct Workspace;

struct DriveChoice {
  char letter = 0;
  std::filesystem::path folder;
  std::string volumeName;  // UTF-8; may be empty
  bool player = false;     // its root holds H2.PL or a MUSIC folder
};

// The table's drives in letter order, the host's own root left out: it is never a player's drive.
[[nodiscard]] std::vector<DriveChoice> driveList(const DriveEntries& table);

// The drive table: the letters mapped in the drives folder, and (assignMounts)
// letters given to removable volumes mounted now.
[[nodiscard]] DriveEntries loadDriveTable(bool assignMounts);
// The drive the table maps the letter to; no drive when it maps none.
[[nodiscard]] DriveRef driveFor(const DriveEntries& table, char letter);
// The letter of the drive whose folder holds the path (the folder itself, or one above it), or 0.
[[nodiscard]] char driveHolding(const DriveEntries& table, const std::filesystem::path& hostPath);
// The letter the table gives the folder, or 0.
[[nodiscard]] char letterOf(const DriveEntries& table, const std::filesystem::path& folder);
// The table's letter when it maps exactly this folder, else the first letter
// from d the table leaves free: a folder drive needs some letter of its own.
[[nodiscard]] char letterForFolder(const DriveEntries& table, const std::filesystem::path& folder);
// The folder gets a letter of the drive table for good: the one a link of the
// drives folder gives it already, else the lowest free one from d, saved as a
// link. 0 when no letter is free or the link cannot be saved.
[[nodiscard]] char mapFolder(const std::filesystem::path& folder);
// File > Open folder as player: the folder (a player's mount, or any folder)
// gets its letter for good (mapFolder). One without the player's layout is
// refused with kNoLayout unless the layout may be made, which makes its
// folders under the drive's lock.
struct FolderDrive : Outcome {
  char letter = 0;
};
[[nodiscard]] FolderDrive openFolderAsPlayer(const std::filesystem::path& folder, Layout layout);
// The folder holds H2.PL or a MUSIC folder.
[[nodiscard]] bool holdsPlayerLayout(const std::filesystem::path& folder);

// True when the drive the lists were read from is no longer there: unmounted, or another
// volume (or the bare mount point) in its place. Nothing may be written to it then.
[[nodiscard]] bool driveGone(const Workspace& ws);

}  // namespace ops
