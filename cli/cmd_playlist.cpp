// trackdeck-cli ls and playlist.
#include <cstdio>

#include "cli/commands.h"

int cli::runLs(const Args&) {
  std::fputs("trackdeck-cli: ls is not available yet\n", stderr);
  return 2;
}

int cli::runPlaylist(const Args&) {
  std::fputs("trackdeck-cli: playlist is not available yet\n", stderr);
  return 2;
}
