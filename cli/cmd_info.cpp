// trackdeck-cli info.
#include <cstdio>

#include "cli/commands.h"

int cli::runInfo(const Args&) {
  std::fputs("trackdeck-cli: info is not available yet\n", stderr);
  return 2;
}
