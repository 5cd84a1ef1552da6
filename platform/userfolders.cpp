/*
 * Resolves the program's own folders from the XDG base directory variables. homeFolder takes a
 * non-empty HOME, else the password entry of the real user, else "/". trackdeckFolder accepts the
 * variable only when absolute and appends "trackdeck".
 */
#include "platform/userfolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace platform {

namespace {

fs::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
    return pw->pw_dir;
  return "/";
}

}  // namespace

fs::path trackdeckFolder(UserFolder which) {
  const char* variable = which == UserFolder::Config ? "XDG_CONFIG_HOME"
                         : which == UserFolder::Data ? "XDG_DATA_HOME"
                                                     : "XDG_STATE_HOME";
  const fs::path fallback = which == UserFolder::Config ? fs::path(".config")
                            : which == UserFolder::Data ? fs::path(".local") / "share"
                                                        : fs::path(".local") / "state";
  const char* value = std::getenv(variable);
  // With XDG_DATA_HOME unset and HOME=/home/u, Data gives /home/u/.local/share/trackdeck.
  const fs::path base =
      (value != nullptr && *value == '/') ? fs::path(value) : homeFolder() / fallback;
  return base / "trackdeck";
}

}  // namespace platform
