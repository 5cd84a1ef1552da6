// Where the tool's own modules and settings are, wherever the programs were put.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace platform {

// Relative to the programs' folder once installed: <prefix>/bin beside <prefix>/lib/trackdeck.
inline constexpr char kInstalledModuleFolder[] = "../lib/trackdeck";

// Where a module of the tool may be, in the order to try: beside the program
// (the build tree, a copy run from the player) then the installed module
// folder. Never the working folder or a search path: a module runs with the
// user's rights.
[[nodiscard]] std::vector<std::filesystem::path> moduleCandidates(
    const std::filesystem::path& executable, std::string_view fileName);

// The program runs from an installed layout (a bin folder beside lib/trackdeck),
// whose folder is the system's, not the user's, whoever may write it.
[[nodiscard]] bool runsInstalled(const std::filesystem::path& executable);

}  // namespace platform
