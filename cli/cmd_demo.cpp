// trackdeck-cli demo: a practice player to try the commands on, made or reused.
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "cli/driveargs.h"
#include "cli/help.h"
#include "ops/practiceplayer.h"

namespace {

constexpr char kDemoUsage[] =
    "usage: trackdeck-cli demo [--afresh] [DIR]\n"
    "A practice player to try the commands on: a dozen short tracks and two playlists,\n"
    "made in DIR (default: the practice player's folder) or reused when already there.\n"
    "  --afresh   make it again (only a practice player is ever removed)\n";

}  // namespace

int cli::runDemo(const Args& args) {
  if (cli::helpAsked(args)) return cli::showHelp(kDemoUsage);
  ops::Practice how = ops::Practice::MakeOrReuse;
  std::string folder;
  bool options = true;
  // After "--", words starting with '-' are taken as DIR. A second DIR is refused because `folder`
  // is already set.
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--afresh") {
      how = ops::Practice::Afresh;
    } else if ((options && arg.size() > 1 && arg[0] == '-') || !folder.empty()) {
      std::fprintf(stderr, "trackdeck-cli: unexpected argument '%s'\n%s", arg.c_str(), kDemoUsage);
      return 2;
    } else {
      folder = arg;
    }
  }
  // With no DIR, the practice player's default folder is used.
  const ops::PracticeReport report = ops::preparePracticePlayer(
      folder.empty() ? ops::practicePlayerFolder() : std::filesystem::path(folder), how,
      cli::labelSettings());
  // A failed preparation exits 1. On success only the report's summary is printed.
  if (!report.ok()) {
    std::fprintf(stderr, "trackdeck-cli demo: %s\n", report.error.c_str());
    return 1;
  }
  std::printf("%s\n", report.summary().c_str());
  return 0;
}
