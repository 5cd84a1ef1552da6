// The DRIVE argument of the commands, and the window's label settings.
#include "cli/driveargs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/json.h"
#include "ops/devices.h"
#include "ops/drivelist.h"
#include "ops/labels.h"
#include "ops/settings.h"

namespace fs = std::filesystem;

namespace {

// The letter of "e", "e:", "e:\" or "e:/"; 0 for any other text.
char letterOf(const std::string& arg) {
  if (arg.empty() || arg.size() > 3) return 0;
  const char c = arg[0];
  if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z')) return 0;
  if (arg.size() >= 2 && arg[1] != ':') return 0;
  if (arg.size() == 3 && arg[2] != '\\' && arg[2] != '/') return 0;
  // The table takes a letter in either case.
  return c;
}

fs::path absoluteFolder(const fs::path& folder) {
  std::error_code ec;
  fs::path abs = fs::absolute(folder, ec);
  if (ec) return {};
  abs = abs.lexically_normal();
  // "/media/x/" and "/media/x" name the same drive.
  if (!abs.has_filename() && abs.has_relative_path()) abs = abs.parent_path();
  return abs;
}

// The window's settings file where the window finds it; the defaults without one.
ops::Settings windowSettings() {
  const fs::path path = ops::existingSettingsPath(ops::windowExecutableFor(ops::executablePath()));
  return path.empty() ? ops::Settings{} : ops::loadSettings(path);
}

bool driveLeftOut(const std::vector<std::string>& words, const cli::DriveSlot& slot) {
  const std::size_t given = words.size() > slot.at ? words.size() - slot.at : 0;
  // One word short whose first names a drive: the rest is missing, not DRIVE.
  if (slot.fixed != 0)
    return given + 1 == slot.fixed && (given == 0 || !cli::namesDrive(words[slot.at], true));
  return given == 0 || !cli::namesDrive(words[slot.at], slot.foldersAreDrives);
}

void listPlayers(const std::vector<ops::PlayerDevice>& players) {
  for (const ops::PlayerDevice& player : players) {
    std::fprintf(stderr, "  %c:  %s  %s\n", player.letter,
                 cli::escapedText(player.folder.string()).c_str(),
                 cli::escapedText(player.label).c_str());
  }
}

}  // namespace

bool cli::namesDrive(const std::string& word, bool foldersAreDrives) {
  const char letter = letterOf(word);
  std::error_code ec;
  if (letter != 0 && word.size() >= 2) return true;
  if (letter != 0 && !fs::exists(word, ec))
    return ops::driveFor(ops::loadDriveTable(false), letter).valid();
  if (!fs::exists(word, ec)) {
    // A path to nothing where a drive is expected is a drive that is not
    // there: told as such rather than taken for a file.
    return foldersAreDrives && word.find('/') != std::string::npos;
  }
  if (!fs::is_directory(word, ec)) return false;
  return foldersAreDrives || ops::holdsPlayerLayout(word);
}

bool cli::supplyDrive(const char* command, std::vector<std::string>& words, const DriveSlot& slot) {
  if (!driveLeftOut(words, slot)) return true;
  const std::vector<ops::PlayerDevice> players = ops::pluggedPlayers();
  if (players.size() == 1) {
    words.insert(words.begin() + static_cast<std::ptrdiff_t>(std::min(slot.at, words.size())),
                 players.front().folder.string());
    return true;
  }
  if (players.empty()) {
    std::fprintf(stderr, "trackdeck-cli %s: no player is plugged in; give the DRIVE\n", command);
  } else {
    std::fprintf(stderr, "trackdeck-cli %s: %zu players are plugged in; give the DRIVE, one of:\n",
                 command, players.size());
    listPlayers(players);
  }
  return false;
}

std::optional<ops::DriveRef> cli::parseDriveArg(const std::string& arg) {
  if (arg.empty()) return std::nullopt;
  const ops::DriveEntries table = ops::loadDriveTable(false);
  const char letter = letterOf(arg);
  const bool explicitLetter = letter != 0 && arg.size() >= 2;
  if (letter != 0) {
    if (const ops::DriveRef drive = ops::driveFor(table, letter); drive.valid()) return drive;
    if (explicitLetter) return std::nullopt;
  }
  std::error_code ec;
  if (!fs::is_directory(arg, ec)) return std::nullopt;
  const fs::path folder = absoluteFolder(arg);
  if (folder.empty()) return std::nullopt;
  return ops::DriveRef{ops::letterForFolder(table, folder), folder};
}

ops::LabelSettings cli::labelSettings() {
  ops::prepareLabelFonts();
  return windowSettings().labelSettings();
}

ops::ConvertSettings cli::convertSettings() { return windowSettings().convertSettings(); }

std::string cli::takeLoudness(const std::string& value, std::optional<ops::Loudness>& out) {
  out = ops::loudnessNamed(value);
  if (out) return {};
  return "unknown loudness '" + value + "' (off, track or album)";
}

ops::ConvertSettings cli::convertSettings(const std::optional<ops::Loudness>& loudness) {
  ops::ConvertSettings settings = convertSettings();
  if (loudness) settings.loudness = *loudness;
  return settings;
}

ops::TagSettings cli::tagSettings(bool classic) {
  ops::TagSettings tags = windowSettings().tagSettings();
  if (classic) tags.unicode = false;
  return tags;
}
