// Safe removal of a drive: refuse while Trackdeck works on it, flush, unmount and power it off.
#pragma once

#include <string>

#include "ops/vocabulary.h"

namespace ops {

// What the user is told, the same from the window and the CLI.
inline constexpr char kEjectPoweredOff[] = "was unmounted and powered off: it may be removed now.";
inline constexpr char kEjectUnmounted[] =
    "was unmounted (it cannot be powered off from here): it may be removed now.";
inline constexpr char kEjectFlushed[] = "Everything is written to the drive.";
inline constexpr char kEjectNoService[] = "UDisks2 cannot be reached here";
inline constexpr char kEjectNotManaged[] = "It is not a volume UDisks2 manages";
inline constexpr char kEjectUnmountLater[] = ": the drive may be removed once it is unmounted.";
inline constexpr char kEjectBusy[] =
    "The drive cannot be unmounted: a file on it is open. Close it and try again.";
inline constexpr char kEjectNotAuthorized[] =
    "The drive cannot be unmounted: this user is not allowed to unmount it.";
inline constexpr char kEjectSystemDisk[] =
    "The drive is a disk of this computer, not a removable one: it is not ejected.";
inline constexpr char kEjectFailed[] = "The drive cannot be unmounted";
inline constexpr char kEjectFlushFailed[] = "Not everything could be written to the drive";
inline constexpr char kEjectRefused[] = "The drive cannot be ejected";

// ok(): the drive may be removed (now, or once unmounted); error holds the
// message otherwise.
struct EjectReport : Outcome {
  std::string message;  // what to tell the user, either way
};

// Refuses the host's root, a missing drive and one another Trackdeck is
// writing to; otherwise flushes the drive's file system, then unmounts it and
// powers it off through UDisks2. Without UDisks2 the drive is flushed and the
// user told to remove it once unmounted.
[[nodiscard]] EjectReport ejectDrive(const DriveRef& drive);

}  // namespace ops
