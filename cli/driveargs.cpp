// The DRIVE argument of the commands, and the window's label settings.
#include "cli/driveargs.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "device/labelrenderer.h"
#include "ops/settings.h"
#include "platform/drivetable.h"

namespace fs = std::filesystem;

namespace {

// The letter of "e", "e:", "e:\" or "e:/"; 0 for any other text.
char letterOf(const std::string& arg) {
  if (arg.empty() || arg.size() > 3) return 0;
  const auto c = static_cast<unsigned char>(arg[0]);
  if (!std::isalpha(c) || c > 0x7f) return 0;
  if (arg.size() >= 2 && arg[1] != ':') return 0;
  if (arg.size() == 3 && arg[2] != '\\' && arg[2] != '/') return 0;
  return static_cast<char>(std::tolower(c));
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

// The table's letter when it maps exactly this folder, else the first letter
// from d the table leaves free: a folder drive needs some letter of its own.
char letterForFolder(const platform::DriveTable& table, const fs::path& folder) {
  std::error_code ec;
  for (const platform::DriveEntry& entry : table.entries()) {
    if (fs::equivalent(entry.folder, folder, ec)) return entry.letter;
  }
  for (char c = 'd'; c <= 'y'; ++c) {
    if (!table.folderOf(c)) return c;
  }
  return 'z';
}

// The window's settings file where the window finds it; the defaults without one.
ops::Settings windowSettings() {
  const fs::path path =
      ops::existingSettingsPath(ops::windowExecutableFor(platform::executablePath()));
  return path.empty() ? ops::Settings{} : ops::loadSettings(path);
}

}  // namespace

std::optional<platform::Drive> cli::parseDriveArg(const std::string& arg) {
  if (arg.empty()) return std::nullopt;
  const platform::DriveTable table = platform::DriveTable::load(false);
  const char letter = letterOf(arg);
  const bool explicitLetter = letter != 0 && arg.size() >= 2;
  if (letter != 0) {
    if (auto folder = table.folderOf(letter)) return platform::Drive(letter, *folder);
    if (explicitLetter) return std::nullopt;
  }
  std::error_code ec;
  if (!fs::is_directory(arg, ec)) return std::nullopt;
  const fs::path folder = absoluteFolder(arg);
  if (folder.empty()) return std::nullopt;
  return platform::Drive(letterForFolder(table, folder), folder);
}

tracks::WriteOptions cli::labelSettings() {
  device::registerFontSubstitutes();
  const ops::Settings settings = windowSettings();
  return {settings.labelFormat, settings.labelFont(), settings.convertOptions()};
}

metadata::TagOptions cli::tagSettings(bool classic) {
  metadata::TagOptions options = windowSettings().tagOptions();
  if (classic) options.unicode = false;
  return options;
}
