// The settings file: where it lives, and its keys.
#include "ops/settings.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include "convert/convertoptions.h"
#include "platform/asciifold.h"
#include "platform/codepage.h"
#include "platform/fileops.h"
#include "platform/inifile.h"
#include "platform/modulepath.h"

namespace fs = std::filesystem;

namespace ops {

namespace {

constexpr char kWindowProgram[] = "trackdeck";

fs::path configFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && *xdg != '\0') return fs::path(xdg) / "trackdeck";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "/") / ".config" / "trackdeck";
}

// Out-of-range values are brought to the nearest allowed one rather than dropped.
void readConvertKeys(const platform::IniFile& ini, Settings& s) {
  s.convertCbr = platform::equalsIgnoringAsciiCase(ini.readString("Convert", "Mode", "VBR"), "CBR");
  s.convertQuality = std::clamp(ini.readInteger("Convert", "Quality", s.convertQuality), 0, 9);
  s.convertBitrate =
      convert::nearestCbrBitrate(ini.readInteger("Convert", "Bitrate", s.convertBitrate));
  s.convertKeepCover = ini.readBool("Convert", "KeepCover", s.convertKeepCover);
}

}  // namespace

LabelFont Settings::labelFont() const {
  LabelFont font;
  if (!fontName.empty()) font.face = platform::cp932ToUtf8(fontName);
  font.bold = bold;
  font.italic = italic;
  font.underline = underline;
  font.strikeOut = strikeOut;
  return font;
}

LabelSettings Settings::labelSettings() const { return {labelFormat, labelFont()}; }

TagSettings Settings::tagSettings() const { return {unicodeTags, tagCodePage}; }

ConvertSettings Settings::convertSettings() const {
  return {convertCbr, convertQuality, convertBitrate, convertKeepCover};
}

fs::path settingsPath(const fs::path& windowExecutable) {
  // An installed program keeps each user's settings apart, even when run by one
  // who could write its folder.
  if (platform::runsInstalled(windowExecutable)) return configFolder() / "trackdeck.INI";
  fs::path beside = windowExecutable;
  beside.replace_filename(windowExecutable.filename().string() + ".INI");
  std::error_code ec;
  if (fs::exists(beside, ec)) return beside;
  // An installed program cannot write beside itself; every close would fail.
  if (::access(beside.parent_path().c_str(), W_OK) == 0) return beside;
  return configFolder() / "trackdeck.INI";
}

fs::path existingSettingsPath(const fs::path& windowExecutable) {
  const fs::path window = settingsPath(windowExecutable);
  if (platform::fileExists(window)) return window;
  const fs::path config = configFolder() / "trackdeck.INI";
  if (platform::fileExists(config)) return config;
  return {};
}

fs::path windowExecutableFor(const fs::path& cliExecutable) {
  const fs::path folder = cliExecutable.parent_path();
  const fs::path buildTree = folder.parent_path() / "app" / kWindowProgram;
  if (!platform::fileExists(folder / kWindowProgram) && platform::fileExists(buildTree))
    return buildTree;
  return folder / kWindowProgram;
}

Settings loadSettings(const fs::path& path) {
  const platform::IniFile ini(path);
  Settings s;
  s.left = ini.readInteger("Form", "Left", s.left);
  s.top = ini.readInteger("Form", "Top", s.top);
  s.initMax = ini.readBool("Form", "InitMax", s.initMax);
  s.drive = ini.readString("Drive", "Drive", s.drive);
  s.currentDriveMode = ini.readBool("Drive", "CurrentDriveMode", s.currentDriveMode);
  s.directWriteMode = ini.readBool("Mode", "DirectWriteMode", s.directWriteMode);
  s.copyDuplicates = ini.readBool("Mode", "CopyDuplicates", s.copyDuplicates);
  s.listSelect = ini.readBool("View", "ListSelect", s.listSelect);
  s.labelFormat = ini.readString("Label", "Format", s.labelFormat);
  s.fontName = ini.readString("Font", "Name", "");
  s.bold = ini.readBool("Font", "Bold", false);
  s.italic = ini.readBool("Font", "Italic", false);
  s.underline = ini.readBool("Font", "Underline", false);
  s.strikeOut = ini.readBool("Font", "StrikeOut", false);
  s.confirmDelete = ini.readBool("Mode", "ConfirmDelete", s.confirmDelete);
  s.columns1 = ini.readString("View", "Columns1", "");
  s.columns2 = ini.readString("View", "Columns2", "");
  s.unicodeTags = ini.readBool("Mode", "UnicodeTags", s.unicodeTags);
  // A code page the tool does not offer would spell every byte as "?": the default instead.
  const std::string codePage = ini.readString("Mode", "TagCodePage", s.tagCodePage);
  if (!platform::isTagCodePage(codePage, &s.tagCodePage)) s.tagCodePage = Settings{}.tagCodePage;
  readConvertKeys(ini, s);
  return s;
}

bool saveSettings(const fs::path& path, const Settings& s) {
  platform::IniFile ini(path);
  ini.writeInteger("Form", "Top", s.top);
  ini.writeInteger("Form", "Left", s.left);
  ini.writeBool("Form", "InitMax", s.initMax);
  ini.writeString("Drive", "Drive", s.drive);
  ini.writeBool("Drive", "CurrentDriveMode", s.currentDriveMode);
  ini.writeBool("Mode", "DirectWriteMode", s.directWriteMode);
  ini.writeBool("Mode", "CopyDuplicates", s.copyDuplicates);
  ini.writeBool("View", "ListSelect", s.listSelect);
  ini.writeString("Label", "Format", s.labelFormat);
  ini.writeString("Font", "Name", s.fontName);
  ini.writeBool("Font", "Bold", s.bold);
  ini.writeBool("Font", "Italic", s.italic);
  ini.writeBool("Font", "Underline", s.underline);
  ini.writeBool("Font", "StrikeOut", s.strikeOut);
  ini.writeBool("Mode", "ConfirmDelete", s.confirmDelete);
  ini.writeBool("Mode", "UnicodeTags", s.unicodeTags);
  ini.writeString("Mode", "TagCodePage", s.tagCodePage);
  ini.writeString("Convert", "Mode", s.convertCbr ? "CBR" : "VBR");
  ini.writeInteger("Convert", "Quality", s.convertQuality);
  ini.writeInteger("Convert", "Bitrate", s.convertBitrate);
  ini.writeBool("Convert", "KeepCover", s.convertKeepCover);
  if (!s.columns1.empty()) ini.writeString("View", "Columns1", s.columns1);
  if (!s.columns2.empty()) ini.writeString("View", "Columns2", s.columns2);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  return ini.save();
}

}  // namespace ops
