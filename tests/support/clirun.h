// Runs the built trackdeck-cli (path in TRACKDECK_CLI) without a shell, as a user would.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct CliResult {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
  bool timedOut = false;  // killed for running past its time limit
};

// stdout and stderr go to files in scratch; the user's configuration is
// scratch/config (XDG_CONFIG_HOME), the sync memory's folder scratch/data
// (XDG_DATA_HOME), the drive log's scratch/state (XDG_STATE_HOME) and the
// runtime folder scratch/runtime.
// A run longer than limit (when not zero) is killed and said to have timed out.
CliResult runCli(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                 std::chrono::seconds limit = {});

// True when no process holds the lock of the drive's root folder.
[[nodiscard]] bool driveLockFree(const std::filesystem::path& root);
// As runCli, sending the signal once, as soon as when() holds while the
// command runs; status -1 when the signal ended it.
CliResult runCliSignalled(const std::vector<std::string>& args,
                          const std::filesystem::path& scratch, int signal,
                          const std::function<bool()>& when);

}  // namespace testsupport
