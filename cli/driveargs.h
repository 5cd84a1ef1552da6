// The DRIVE argument of the commands: a drive letter of the table or a folder.
#pragma once

#include <optional>
#include <string>

#include "platform/drive.h"

namespace cli {

// "e", "e:" or "E:\" name a letter of the drive table (mounts not assigned);
// anything else, and a bare letter the table lacks, is taken as the player's
// folder when it exists. nullopt for an unknown letter or a missing folder.
[[nodiscard]] std::optional<platform::Drive> parseDriveArg(const std::string& arg);

}  // namespace cli
