// Runs the built trackdeck-cli (path in TRACKDECK_CLI) without a shell, as a user would.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct CliResult {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// stdout and stderr go to files in scratch; the user's configuration is
// scratch/config (XDG_CONFIG_HOME), the sync memory's folder scratch/data
// (XDG_DATA_HOME) and the runtime folder scratch/runtime.
CliResult runCli(const std::vector<std::string>& args, const std::filesystem::path& scratch);

}  // namespace testsupport
