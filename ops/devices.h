// The players plugged in now, as the window's drive box offers them, with their figures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ops {

struct PlayerDevice {
  char letter = 0;
  std::filesystem::path folder;  // where it is mounted
  std::string label;             // the volume's label (UTF-8); may be empty
  std::string fileSystem;        // the mount table's type ("vfat", ...); empty when none holds it
  int tracks = 0;                // lines of \H2.PL
  int playlists = 0;             // lines of \ROOT.PL
  std::int64_t freeBytes = -1;   // -1: the volume does not say
};

// The table's drives that hold a player layout, mounts given letters, in letter order.
[[nodiscard]] std::vector<PlayerDevice> pluggedPlayers();

}  // namespace ops
