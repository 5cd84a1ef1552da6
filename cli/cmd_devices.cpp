// trackdeck-cli devices: the players plugged in now.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/help.h"
#include "cli/json.h"
#include "ops/devices.h"

namespace {

using cli::jsonString;

constexpr char kDevicesUsage[] =
    "usage: trackdeck-cli devices [--json]\n"
    "The players plugged in: letter, folder, label, file system, tracks, playlists\n"
    "and free bytes.\n"
    "  --json     one JSON array of objects: letter, folder, label, fileSystem, tracks,\n"
    "             playlists and freeBytes\n";

// The letter gets a colon, so 'E' becomes "E:". `freeBytes` is written as a number even when it is
// negative, while the text form shows "?" instead.
std::string jsonDevice(const ops::PlayerDevice& d) {
  return "{\"letter\":" + jsonString(std::string(1, d.letter) + ":") +
         ",\"folder\":" + jsonString(d.folder.string()) + ",\"label\":" + jsonString(d.label) +
         ",\"fileSystem\":" + jsonString(d.fileSystem) + ",\"tracks\":" + std::to_string(d.tracks) +
         ",\"playlists\":" + std::to_string(d.playlists) +
         ",\"freeBytes\":" + std::to_string(d.freeBytes) + "}";
}

// Fields are tab-separated. Folder and label are escaped before printing, and an empty file system
// shows as "?".
std::string textLine(const ops::PlayerDevice& d) {
  const std::string free = d.freeBytes < 0 ? "?" : std::to_string(d.freeBytes);
  return std::string(1, d.letter) + ":\t" + cli::escapedText(d.folder.string()) + "\t" +
         cli::escapedText(d.label) + "\t" + (d.fileSystem.empty() ? "?" : d.fileSystem) + "\t" +
         std::to_string(d.tracks) + " tracks\t" + std::to_string(d.playlists) + " playlists\t" +
         free + " bytes free\n";
}

}  // namespace

int cli::runDevices(const Args& args) {
  if (cli::helpAsked(args)) return cli::showHelp(kDevicesUsage);
  bool json = false;
  // `--json` is the only accepted argument; giving it twice is harmless.
  for (const std::string& arg : args) {
    if (arg != "--json") {
      std::fprintf(stderr, "trackdeck-cli devices: unknown argument '%s'\n%s", arg.c_str(),
                   kDevicesUsage);
      return 2;
    }
    json = true;
  }
  const std::vector<ops::PlayerDevice> players = ops::pluggedPlayers();
  std::string out;
  // With no players, JSON prints "[]" and text prints a notice; both exit 0.
  if (json) {
    out = "[";
    for (std::size_t i = 0; i < players.size(); ++i)
      out += (i > 0 ? "," : "") + jsonDevice(players[i]);
    out += "]\n";
  } else {
    if (players.empty()) out = "No player is plugged in\n";
    for (const ops::PlayerDevice& player : players) out += textLine(player);
  }
  std::fputs(out.c_str(), stdout);
  return 0;
}
