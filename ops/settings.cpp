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
#include "platform/userfolders.h"

namespace fs = std::filesystem;

namespace ops {

namespace {

// The window program's file name, looked for beside the CLI and in the build tree's app folder.
constexpr char kWindowProgram[] = "trackdeck";

fs::path configFolder() { return platform::trackdeckFolder(platform::UserFolder::Config); }

// Out-of-range values are brought to the nearest allowed one rather than dropped.
void readConvertKeys(const platform::IniFile& ini, Settings& s) {
  // Only CBR, in any ASCII case, selects the constant rate; a missing key or any other word means
  // VBR.
  s.convertCbr = platform::equalsIgnoringAsciiCase(ini.readString("Convert", "Mode", "VBR"), "CBR");
  // Each key's fallback is the field's current value, so a missing key keeps the Settings default.
  // A quality of 12 reads as 9 and -1 as 0.
  s.convertQuality = std::clamp(ini.readInteger("Convert", "Quality", s.convertQuality), 0, 9);
  s.convertBitrate =
      convert::nearestCbrBitrate(ini.readInteger("Convert", "Bitrate", s.convertBitrate));
  s.convertKeepCover = ini.readBool("Convert", "KeepCover", s.convertKeepCover);
  // An unknown word levels nothing: levelling is never a surprise.
  s.convertLoudness =
      loudnessNamed(ini.readString("Convert", "Loudness", "off")).value_or(Loudness::Off);
}

}  // namespace

LabelFont Settings::labelFont() const {
  LabelFont font;
  // The stored name is CP932 and the label writer takes UTF-8; an empty name leaves LabelFont's
  // own face untouched.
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
  return {convertCbr, convertQuality, convertBitrate, convertKeepCover, convertLoudness};
}

fs::path settingsPath(const fs::path& windowExecutable) {
  // An installed program keeps each user's settings apart, even when run by one
  // who could write its folder.
  if (platform::runsInstalled(windowExecutable)) return configFolder() / "trackdeck.INI";
  fs::path beside = windowExecutable;
  // The INI sits beside the executable under the executable's full file name plus .INI, so
  // trackdeck looks for trackdeck.INI.
  beside.replace_filename(windowExecutable.filename().string() + ".INI");
  std::error_code ec;
  // An existing file beside the executable is used even if its folder cannot be written; an error
  // from exists counts as absent.
  if (fs::exists(beside, ec)) return beside;
  // An installed program cannot write beside itself; every close would fail.
  if (::access(beside.parent_path().c_str(), W_OK) == 0) return beside;
  // No file beside the executable and no writable folder there: the per-user configuration folder.
  return configFolder() / "trackdeck.INI";
}

fs::path existingSettingsPath(const fs::path& windowExecutable) {
  const fs::path window = settingsPath(windowExecutable);
  if (platform::fileExists(window)) return window;
  // Reached when settingsPath picked a writable folder beside the executable that holds no INI, so
  // a configuration-folder file is still found.
  const fs::path config = configFolder() / "trackdeck.INI";
  if (platform::fileExists(config)) return config;
  return {};
}

fs::path windowExecutableFor(const fs::path& cliExecutable) {
  const fs::path folder = cliExecutable.parent_path();
  const fs::path buildTree = folder.parent_path() / "app" / kWindowProgram;
  // The build tree's copy is taken only when none sits beside the CLI and the build tree has one.
  // Otherwise the side-by-side path is returned, even if nothing is there.
  if (!platform::fileExists(folder / kWindowProgram) && platform::fileExists(buildTree))
    return buildTree;
  return folder / kWindowProgram;
}

Settings loadSettings(const fs::path& path) {
  const platform::IniFile ini(path);
  Settings s;
  // Every read falls back to the Settings default, so a missing file or key leaves that field as
  // constructed.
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
  // A name the tool does not offer sets the field back to the default Settings value.
  if (!platform::isTagCodePage(codePage, &s.tagCodePage)) s.tagCodePage = Settings{}.tagCodePage;
  readConvertKeys(ini, s);
  return s;
}

namespace {

// What an INI line cannot hold as it is, as %XX.
std::string iniEncoded(std::string_view text) {
  // Percent itself is encoded so decoding is unambiguous. Brackets, = and ; would read as section,
  // key or comment syntax, and line breaks would end the value, so "a=b" is written as "a%3Db".
  static constexpr std::string_view kSpecial = "%[]=;\r\n";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    if (kSpecial.find(c) == std::string_view::npos) {
      out += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    // High and low nibble as two upper-case hex digits.
    out += {'%', kHex[byte >> 4], kHex[byte & 15]};
  }
  return out;
}

std::string iniDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Any %XX with two hex digits is decoded, not only the special characters; a % without two hex
    // digits after it is kept as it is.
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The player key is encoded as well, so a key holding ] or = still names exactly one section.
std::string syncSection(const std::string& player) { return "Sync " + iniEncoded(player); }

}  // namespace

std::vector<std::string> loadSyncSources(const fs::path& path, const std::string& player) {
  const platform::IniFile ini(path);
  const std::string section = syncSection(player);
  std::vector<std::string> sources;
  // A negative Count reads nothing, and a huge one reads at most 1000 keys.
  const int count = std::clamp(ini.readInteger(section, "Count", 0), 0, 1000);
  for (int i = 1; i <= count; ++i) {
    std::string source = iniDecoded(ini.readString(section, "Source" + std::to_string(i), ""));
    // Missing or empty SourceN keys are skipped, so fewer sources than Count may come back.
    if (!source.empty()) sources.push_back(std::move(source));
  }
  return sources;
}

bool saveSyncSources(const fs::path& path, const std::string& player,
                     const std::vector<std::string>& sources) {
  platform::IniFile ini(path);
  const std::string section = syncSection(player);
  // loadSyncSources reads only Source1 to SourceCount, so the Count written here bounds what is
  // read back.
  ini.writeInteger(section, "Count", static_cast<int>(sources.size()));
  for (std::size_t i = 0; i < sources.size(); ++i)
    ini.writeString(section, "Source" + std::to_string(i + 1), iniEncoded(sources[i]));
  std::error_code ec;
  // The folder is created first, for example the configuration folder on a first save. Its error
  // is ignored here, so a folder that cannot be made shows up as save() returning false.
  fs::create_directories(path.parent_path(), ec);
  return ini.save();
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
  // The name is written as loudnessName gives it; readConvertKeys reads an unknown word back as
  // Off.
  ini.writeString("Convert", "Loudness", std::string(loudnessName(s.convertLoudness)));
  // Empty column strings are not written, so widths already in the file stay as they are.
  if (!s.columns1.empty()) ini.writeString("View", "Columns1", s.columns1);
  if (!s.columns2.empty()) ini.writeString("View", "Columns2", s.columns2);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  return ini.save();
}

}  // namespace ops
