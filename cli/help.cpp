// --help and -h of every command: its own usage, on stdout.
#include "cli/help.h"

#include <cstdio>

namespace cli {

bool helpAsked(const Args& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "-h" || arg == "--help") return true;
  }
  return false;
}

int showHelp(std::string_view usage) {
  std::fwrite(usage.data(), 1, usage.size(), stdout);
  std::fflush(stdout);
  return 0;
}

}  // namespace cli
