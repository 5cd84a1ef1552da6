// The eject sequence: lock, flush, let go of the lock, unmount and power off.
#include "ops/eject.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "ops/drivelog.h"
#include "ops/workspacestate.h"
#include "ops/writesession.h"
#include "platform/drive.h"
#include "platform/fileops.h"
#include "platform/uniquefd.h"
#include "platform/volumeeject.h"

namespace ops {

namespace {

EjectReport removable(std::string message) {
  EjectReport report;
  report.message = std::move(message);
  return report;
}

EjectReport notRemovable(std::string message) {
  EjectReport report;
  report.error = message;
  report.message = std::move(message);
  return report;
}

EjectReport refused(const std::string& why) {
  return notRemovable(std::string(kEjectRefused) + ": " + why + ".");
}

std::string withReason(const char* text, const std::string& reason) {
  return reason.empty() ? std::string(text) : std::string(text) + " (" + reason + ")";
}

EjectReport reportOf(const platform::Drive& drive, const platform::EjectResult& result) {
  const std::string player = std::string("The player (") + drive.letter() + ":) ";
  const std::string flushed = std::string(kEjectFlushed) + " ";
  switch (result.status) {
    case platform::EjectStatus::PoweredOff:
      return removable(player + kEjectPoweredOff);
    case platform::EjectStatus::Unmounted:
      return removable(player + kEjectUnmounted);
    case platform::EjectStatus::NoService:
      return removable(flushed + withReason(kEjectNoService, result.detail) + kEjectUnmountLater);
    case platform::EjectStatus::NotManaged:
      return removable(flushed + kEjectNotManaged + kEjectUnmountLater);
    case platform::EjectStatus::NotRemovable:
      return notRemovable(kEjectSystemDisk);
    case platform::EjectStatus::Busy:
      return notRemovable(kEjectBusy);
    case platform::EjectStatus::NotAuthorized:
      return notRemovable(kEjectNotAuthorized);
    case platform::EjectStatus::Failed:
      break;
  }
  return notRemovable(withReason(kEjectFailed, result.detail) + ".");
}

// Flushes the drive under its lock, so no other Trackdeck is halfway through
// a write; empty on success, else the report to give.
std::optional<EjectReport> flushLocked(const platform::Drive& drive) {
  std::string why;
  const platform::UniqueFd root = openDriveRoot(drive, why);
  if (!root.valid()) return refused(why);
  // No wait: work under way is a reason to refuse, not to hold the user.
  if (::flock(root.get(), LOCK_EX | LOCK_NB) != 0)
    return refused(errno == EWOULDBLOCK ? kBusy : std::strerror(errno));
  if (!platform::syncFileSystem(drive.root()))
    return notRemovable(withReason(kEjectFlushFailed, std::strerror(errno)) + ".");
  return std::nullopt;
}

}  // namespace

EjectReport ejectDrive(const DriveRef& ref) {
  const platform::Drive drive = toDrive(ref);
  // The lock's descriptor on the root would itself keep the drive busy: it is
  // let go before the unmount.
  const DriveLog log(drive);  // before the volume, and its label, are gone
  EjectReport report = flushLocked(drive).value_or(EjectReport{});
  if (report.ok()) report = reportOf(drive, platform::ejectVolume(drive.root()));
  log.record(report);
  return report;
}

}  // namespace ops
