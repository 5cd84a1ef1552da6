// trackdeck-cli eject: flush, unmount and power off the player.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/driveargs.h"
#include "cli/help.h"
#include "ops/eject.h"

namespace {

constexpr char kEjectUsage[] =
    "usage: trackdeck-cli eject DRIVE\n"
    "Flush the drive, unmount it and power the player off.\n";

int usage(const std::string& problem) {
  std::fprintf(stderr, "trackdeck-cli: %s\n%s", problem.c_str(), kEjectUsage);
  return 2;
}

}  // namespace

int cli::runEject(const Args& given) {
  if (cli::helpAsked(given)) return cli::showHelp(kEjectUsage);
  // A mutable copy is made because `supplyDrive` gets the arguments to work on.
  Args args = given;
  // Only the first argument is checked for an option; further ones fail the count check below.
  if (!args.empty() && args[0].size() > 1 && args[0][0] == '-')
    return usage("unknown option '" + args[0] + "'");
  if (!cli::supplyDrive("eject", args, {0, 1})) return 2;
  if (args.size() != 1) return usage("eject takes one DRIVE");
  const auto drive = cli::parseDriveArg(args[0]);
  if (!drive) {
    std::fprintf(stderr,
                 "trackdeck-cli eject: unknown drive '%s': neither a letter of the drive table "
                 "nor a folder\n",
                 args[0].c_str());
    return 2;
  }
  const ops::EjectReport report = ops::ejectDrive(*drive);
  // Success prints the message to stdout and exits 0. Failure prints it to stderr with the command
  // prefix and exits 1.
  std::fprintf(report.ok() ? stdout : stderr, "%s%s\n",
               report.ok() ? "" : "trackdeck-cli eject: ", report.message.c_str());
  return report.ok() ? 0 : 1;
}
