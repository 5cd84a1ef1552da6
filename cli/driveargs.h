// The DRIVE argument of the commands, and the window's label settings they share.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ops/vocabulary.h"

namespace cli {

// "e", "e:" or "E:\" name a letter of the drive table (mounts not assigned);
// anything else, and a bare letter the table lacks, is taken as the player's
// folder when it exists. nullopt for an unknown letter or a missing folder.
[[nodiscard]] std::optional<ops::DriveRef> parseDriveArg(const std::string& arg);

// Where a command's DRIVE stands among its words, and how to tell it was left out.
struct DriveSlot {
  std::size_t at = 0;  // the index of DRIVE among the words
  // The words from `at` on, DRIVE included, when the command takes a fixed
  // number; 0: any number, DRIVE told apart by namesDrive().
  std::size_t fixed = 0;
  bool foldersAreDrives = true;  // no other word of the command is a folder
};

// Whether a word names a drive rather than one of a command's other words:
// "e:" (or "e:\"), a bare letter the table maps when no file here has that
// name, or a folder holding a player layout; with foldersAreDrives, any folder
// and any path to nothing.
[[nodiscard]] bool namesDrive(const std::string& word, bool foldersAreDrives);

// When the words lack the DRIVE, the folder of the one player plugged in is put
// at its place. False, after saying so and listing the players, when none or
// several are plugged in: the command then ends with status 2.
[[nodiscard]] bool supplyDrive(const char* command, std::vector<std::string>& words,
                               const DriveSlot& slot);

// The label format and font of the window's settings file (where the window
// finds it: beside the window program, else in the user's configuration
// folder); the defaults without one. The default face's stand-in is registered too, so labels
// written here match the window's.
[[nodiscard]] ops::LabelSettings labelSettings();

// How the window's settings say files of other formats are converted.
[[nodiscard]] ops::ConvertSettings convertSettings();

// The value of --loudness into out; an error text when it is none of off,
// track and album.
[[nodiscard]] std::string takeLoudness(const std::string& value, std::optional<ops::Loudness>& out);
// convertSettings(), levelled as --loudness said when it was given.
[[nodiscard]] ops::ConvertSettings convertSettings(const std::optional<ops::Loudness>& loudness);

// How the window's settings say tags are read (UnicodeTags, TagCodePage);
// classic turns the Unicode reading off for this command.
[[nodiscard]] ops::TagSettings tagSettings(bool classic);

}  // namespace cli
