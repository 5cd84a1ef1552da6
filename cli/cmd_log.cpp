// trackdeck-cli log: the last lines of the log of changes made to drives.
#include <charconv>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/help.h"
#include "ops/drivelog.h"

namespace {

constexpr char kLogUsage[] =
    "usage: trackdeck-cli log [--lines N]\n"
    "The last lines of the log of changes made to drives.\n"
    "  --lines N   how many lines (default 20)\n";
// Number of log lines shown when `--lines` is not given.
constexpr std::size_t kDefaultLines = 20;

int usage(const std::string& problem) {
  std::fprintf(stderr, "trackdeck-cli: %s\n%s", problem.c_str(), kLogUsage);
  return 2;
}

}  // namespace

int cli::runLog(const Args& args) {
  if (cli::helpAsked(args)) return cli::showHelp(kLogUsage);
  std::size_t lines = kDefaultLines;
  // Only the exact form "--lines N" is accepted. N must be wholly digits, so "5x" is refused, and
  // "-3" fails to parse as an unsigned count.
  if (args.size() == 2 && args[0] == "--lines") {
    const std::string& text = args[1];
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), lines);
    if (ec != std::errc() || end != text.data() + text.size())
      return usage("--lines takes a number of lines, not '" + text + "'");
  } else if (!args.empty()) {
    // A lone "--lines", or "--lines" with extra words, gets its own message; anything else is
    // named as unknown.
    return usage(args[0] == "--lines" ? "--lines takes a number of lines"
                                      : "unknown argument '" + args[0] + "'");
  }
  const std::vector<std::string> tail = ops::driveLogTail(lines);
  if (tail.empty() && lines > 0) {
    std::fprintf(stderr, "trackdeck-cli log: nothing has been logged yet (%s)\n",
                 ops::driveLogFile().c_str());
    return 0;
  }
  for (const std::string& line : tail) std::printf("%s\n", line.c_str());
  return 0;
}
