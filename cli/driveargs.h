// The DRIVE argument of the commands, and the window's label settings they share.
#pragma once

#include <optional>
#include <string>

#include "ops/vocabulary.h"

namespace cli {

// "e", "e:" or "E:\" name a letter of the drive table (mounts not assigned);
// anything else, and a bare letter the table lacks, is taken as the player's
// folder when it exists. nullopt for an unknown letter or a missing folder.
[[nodiscard]] std::optional<ops::DriveRef> parseDriveArg(const std::string& arg);

// The label format and font of the window's settings file (where the window
// finds it: beside the window program, else in the user's configuration
// folder); the defaults without one. The default face's stand-in is registered too, so labels
// written here match the window's.
[[nodiscard]] ops::LabelSettings labelSettings();

// How the window's settings say files of other formats are converted.
[[nodiscard]] ops::ConvertSettings convertSettings();

// How the window's settings say tags are read (UnicodeTags, TagCodePage);
// classic turns the Unicode reading off for this command.
[[nodiscard]] ops::TagSettings tagSettings(bool classic);

}  // namespace cli
