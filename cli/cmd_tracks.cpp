// trackdeck-cli add and rm.
#include <cstdio>

#include "cli/commands.h"

int cli::runAdd(const Args&) {
  std::fputs("trackdeck-cli: add is not available yet\n", stderr);
  return 2;
}

int cli::runRm(const Args&) {
  std::fputs("trackdeck-cli: rm is not available yet\n", stderr);
  return 2;
}
