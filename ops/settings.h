// The settings file of the window, found and read in one place for the window and the CLI.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ops/vocabulary.h"

namespace ops {

struct Settings {
  int left = 100;
  int top = 100;
  bool initMax = false;
  std::string drive = "?";  // a letter, "?" or empty: none chosen
  bool currentDriveMode = false;
  bool directWriteMode = false;
  bool copyDuplicates = false;  // add a recording already on the player once more
  bool listSelect = true;
  std::string labelFormat = "%1 - %4";  // CP932
  std::string fontName;                 // CP932; empty: the default face
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool confirmDelete = true;  // Kill from the player asks first
  std::string columns1;       // the track list's column widths, "w,w,..."; empty: defaults
  std::string columns2;       // the playlist view's
  bool unicodeTags = true;    // tags read in full Unicode (off: as the player's own tools did)
  std::string tagCodePage = "CP932";  // what raw tag bytes are spelled in; one of kTagCodePages
  bool convertCbr = false;            // files of other formats become MP3s at a constant rate
  int convertQuality = 2;             // VBR quality, 0 (best) to 9
  int convertBitrate = 192;           // CBR kbit/s, one of cbrBitrates()
  bool convertKeepCover = false;      // converted files keep a small copy of the cover
  Loudness convertLoudness = Loudness::Off;  // levelling as tracks are written

  // The label font as the label writer takes it (UTF-8 face).
  [[nodiscard]] LabelFont labelFont() const;
  [[nodiscard]] LabelSettings labelSettings() const;
  // How the tag readers take texts.
  [[nodiscard]] TagSettings tagSettings() const;
  // How files of other formats are converted to MP3.
  [[nodiscard]] ConvertSettings convertSettings() const;
};

// trackdeck.INI beside the window's executable (a copy run from the player's
// drive, the build tree), or in the configuration folder
// ($XDG_CONFIG_HOME/trackdeck) when the program is installed, or its folder
// cannot be written and holds none.
[[nodiscard]] std::filesystem::path settingsPath(const std::filesystem::path& windowExecutable);
// The window program beside the CLI (installed side by side, or the build
// tree's app/ folder): its settings are the CLI's.
[[nodiscard]] std::filesystem::path windowExecutableFor(const std::filesystem::path& cliExecutable);

// The settings another program of the tool reads: the window's file when it
// exists, else the configuration folder's when that exists; empty for none.
[[nodiscard]] std::filesystem::path existingSettingsPath(
    const std::filesystem::path& windowExecutable);

// The sources File > Sync follows for one player (playerKey), kept in the
// section "[Sync <player>]" as Count=N and Source1..SourceN (UTF-8 paths;
// "%", brackets, "=", ";" and line breaks percent-encoded).
[[nodiscard]] std::vector<std::string> loadSyncSources(const std::filesystem::path& path,
                                                       const std::string& player);
// Replaces that player's sources and keeps every other key; false when not written.
[[nodiscard]] bool saveSyncSources(const std::filesystem::path& path, const std::string& player,
                                   const std::vector<std::string>& sources);

// A missing file gives the defaults.
[[nodiscard]] Settings loadSettings(const std::filesystem::path& path);
// Updates the tool's keys and keeps every other one; false when not written.
[[nodiscard]] bool saveSettings(const std::filesystem::path& path, const Settings& settings);

}  // namespace ops
