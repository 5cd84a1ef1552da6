// --help and -h of every command: its own usage, on stdout.
#pragma once

#include <string_view>

#include "cli/commands.h"

namespace cli {

// Whether -h or --help stands among the options (before "--").
[[nodiscard]] bool helpAsked(const Args& args);
// The usage on stdout; the status of a help asked for, 0.
[[nodiscard]] int showHelp(std::string_view usage);

}  // namespace cli
