// Unmounting and powering off the volume a folder is mounted from, through the desktop's disk
// service.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

enum class EjectStatus {
  PoweredOff,    // unmounted and powered off: it may be pulled
  Unmounted,     // unmounted, but the drive cannot be powered off: it may be pulled
  NoService,     // no disk service to ask (no system bus, not running, module missing)
  NotManaged,    // the folder is no mount point the service manages
  NotRemovable,  // a system disk of this computer: never unmounted from here
  Busy,          // a file on it is open
  NotAuthorized,
  Failed,
};

struct EjectResult {
  EjectStatus status = EjectStatus::Failed;
  std::string detail;  // the service's own words, or why it could not be asked
};

// Unmounts the file system mounted on the folder (compared as canonical
// paths) and powers off its drive when the drive can be powered off. Uses the
// system bus only, blocking until the service answers (an unmount flushes the
// drive's cache, which may take a while).
[[nodiscard]] EjectResult ejectVolume(const std::filesystem::path& mountFolder);

}  // namespace platform
