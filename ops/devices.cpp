// The players plugged in now, as the window's drive box offers them, with their figures.
#include "ops/devices.h"

#include <fstream>
#include <string_view>

#include "device/indexfile.h"
#include "ops/drivelist.h"
#include "ops/workspace.h"
#include "platform/drive.h"
#include "platform/mountinfo.h"

namespace ops {

namespace {

// The names an index file lists: its lines after the count, no more than the player
// reads. Counted, never parsed: a listing must stay cheap on a slow drive.
int namesListed(const platform::Drive& drive, std::string_view devicePath) {
  const auto path = drive.resolve(devicePath);
  if (!path) return 0;
  std::ifstream file(*path, std::ios::binary);
  std::string line;
  int lines = 0;
  bool header = true;
  while (lines < device::kMaxIndexRows && std::getline(file, line)) {
    if (header) {
      header = false;
      continue;
    }
    if (line.find_first_not_of("\r") != std::string::npos) ++lines;
  }
  return lines;
}

PlayerDevice deviceOf(const DriveChoice& choice) {
  PlayerDevice player;
  player.letter = choice.letter;
  player.folder = choice.folder;
  player.label = choice.volumeName;
  if (const auto mount = platform::liveMountHolding(choice.folder)) player.fileSystem = mount->type;
  const platform::Drive drive(choice.letter, choice.folder);
  player.tracks = namesListed(drive, device::kTrackIndexPath);
  player.playlists = namesListed(drive, device::kRootListPath);
  const DiskSpace space = queryDiskSpace({choice.letter, choice.folder});
  if (space.size > 0) player.freeBytes = space.free;
  return player;
}

}  // namespace

std::vector<PlayerDevice> pluggedPlayers() {
  std::vector<PlayerDevice> players;
  for (const DriveChoice& choice : driveList(loadDriveTable(true))) {
    if (choice.player) players.push_back(deviceOf(choice));
  }
  return players;
}

}  // namespace ops
