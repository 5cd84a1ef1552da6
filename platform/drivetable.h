// Drive letters on a system without them: letters mapped to host folders.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DriveEntry {
  char letter = 0;               // 'a' .. 'z'
  std::filesystem::path folder;  // the folder the letter stands for
  std::string volumeName;        // UTF-8, for the drive box; may be empty
};

// The table, read afresh by load(): the user's links named "x:" in
// drivesFolder(), then the mounted volumes that may be players (see
// volumeMounts) that have no letter yet (given the lowest free letter from d
// and saved as a link), then z: = "/" unless the user mapped z: elsewhere. A
// mounted volume is named by its label, else by its mount folder.
class DriveTable {
 public:
  DriveTable() = default;
  explicit DriveTable(std::vector<DriveEntry> entries);

  // Reads links and mounts; assignMounts=false skips step 2 (tests, CLI).
  static DriveTable load(bool assignMounts = true);
  // $XDG_CONFIG_HOME/trackdeck/drives (default ~/.config/trackdeck/drives).
  static std::filesystem::path drivesFolder();
  // Saves letter -> folder as a link in drivesFolder(); false on failure.
  static bool saveMapping(char letter, const std::filesystem::path& folder);
  // The letter a link of drivesFolder() gives the folder; else the lowest letter
  // from d that no link names (a player not plugged in keeps its own), saved as
  // a link. 0 when none is free or the link cannot be saved.
  static char mapFolder(const std::filesystem::path& folder);

  // Letters are case-insensitive; nullopt for a letter with no entry.
  [[nodiscard]] std::optional<std::filesystem::path> folderOf(char letter) const;
  // The drive whose folder is the longest prefix of the path; 0 when none.
  [[nodiscard]] char driveOf(const std::filesystem::path& hostPath) const;
  [[nodiscard]] const std::vector<DriveEntry>& entries() const { return entries_; }

 private:
  std::vector<DriveEntry> entries_;  // sorted by letter
};

// The executable's real path (/proc/self/exe).
std::filesystem::path executablePath();

// True when the folder holds H2.PL or a MUSIC folder at its root (names matched
// as on the player's drive, ignoring case; a link there counts for nothing).
[[nodiscard]] bool holdsPlayerLayout(const std::filesystem::path& folder);

}  // namespace platform
