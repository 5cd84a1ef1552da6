// Where the program keeps its own files, by the desktop's base directory rules.
#pragma once

#include <filesystem>

namespace platform {

enum class UserFolder {
  Config,  // $XDG_CONFIG_HOME, else ~/.config
  Data,    // $XDG_DATA_HOME, else ~/.local/share
  State,   // $XDG_STATE_HOME, else ~/.local/state
};

// The folder with "trackdeck" under it. A relative value of the variable is
// ignored, as the rules ask, so every part of the program agrees on the place.
[[nodiscard]] std::filesystem::path trackdeckFolder(UserFolder which);

}  // namespace platform
