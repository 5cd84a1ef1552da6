// trackdeck-cli label.
#include <cstdio>

#include "cli/commands.h"

int cli::runLabel(const Args&) {
  std::fputs("trackdeck-cli: label is not available yet\n", stderr);
  return 2;
}
