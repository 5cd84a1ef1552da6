// The drive lock, the identity and layout checks, and the cleanup of interrupted writes.
#include "ops/writesession.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "ops/deleteintent.h"
#include "platform/drivetable.h"
#include "platform/fileops.h"
#include "tracks/trackreplace.h"

namespace ops {

namespace fs = std::filesystem;

namespace {

// The pause between non-blocking lock attempts while waiting.
constexpr std::chrono::milliseconds kLockPoll{50};
// An empty entry and the three layout folders: made when init allows, and searched for temporary
// files.
constexpr const char* kLayoutFolders[] = {"", "\\MUSIC", "\\INFO", "\\PLAYLIST"};
// Index files are small; this bounds what a hostile drive can make us hold.
constexpr std::size_t kMaxIndexBytes = 1 << 20;

// Polls so the wait is bounded. EINTR retries like a held lock; any other failure returns at once,
// leaving errno for the caller to word. With a zero wait exactly one attempt is made.
bool lockWithin(int fd, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kLockPoll);
  }
}

// Counts only the files actually removed; one that fails to go stays and is not counted.
int removeTemporaryFiles(const platform::Drive& drive) {
  int removed = 0;
  for (const fs::path& path : temporaryFiles(drive)) {
    if (platform::removeFile(path)) ++removed;
  }
  return removed;
}

}  // namespace

// Tells three states apart: missing (exists false, names empty), present but unreadable (exists
// true, with why), and read. A path that cannot be resolved counts as present and unreadable,
// which holds writes back. lstat does not follow a symlink, so one is refused as not a regular
// file.
IndexRead readIndex(const platform::Drive& drive, std::string_view devicePath,
                    device::IndexKind kind) {
  IndexRead read;
  const auto path = drive.resolve(devicePath);
  if (!path) {
    read.exists = true;
    read.why = "it cannot be reached on the drive";
    return read;
  }
  struct stat st {};
  if (::lstat(path->c_str(), &st) != 0) {
    if (errno != ENOENT) {
      read.exists = true;
      read.why = std::strerror(errno);
    }
    return read;
  }
  read.exists = true;
  if (!S_ISREG(st.st_mode)) {
    read.why = "it is not a regular file";
    return read;
  }
  // Cleared so that a failed read which sets no errno gets the plain reason, not an earlier
  // error's text.
  errno = 0;
  // Reads no more than kMaxIndexBytes (1 MiB).
  const auto bytes = platform::readFileHead(*path, kMaxIndexBytes);
  if (!bytes) {
    read.why = errno != 0 ? std::strerror(errno) : "it could not be read";
    return read;
  }
  read.readable = true;
  read.names = device::decodeIndex(*bytes, kind);
  return read;
}

std::string unreadableIndexMessage(std::string_view file, const IndexRead& index) {
  return "the drive's " + std::string(file) + " cannot be read (" + index.why +
         "); nothing is written to the drive until it can";
}

bool hasPlayerLayout(const platform::Drive& drive) {
  return drive.valid() && platform::holdsPlayerLayout(drive.root());
}

// A folder that cannot be resolved is skipped, and an error ends the listing of that folder
// quietly, so the result may leave files out.
std::vector<fs::path> temporaryFiles(const platform::Drive& drive) {
  std::vector<fs::path> found;
  for (const char* folder : kLayoutFolders) {
    const auto host = drive.resolve(folder);
    if (!host) continue;
    std::error_code ec;
    for (fs::directory_iterator it(*host, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (platform::isTemporaryName(name) && it->is_regular_file(ec)) found.push_back(it->path());
    }
  }
  return found;
}

// Refuses the host's root through fs::equivalent, so another path naming / is caught too; an error
// from equivalent counts as not equal. The descriptor returned is the one the lock is taken on.
platform::UniqueFd openDriveRoot(const platform::Drive& drive, std::string& why) {
  if (!drive.valid()) {
    why = kNoDrive;
    return {};
  }
  std::error_code ec;
  if (fs::equivalent(drive.root(), "/", ec)) {
    why = kHostRoot;
    return {};
  }
  platform::UniqueFd fd(::open(drive.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid())
    why =
        errno == ENOENT ? std::string(kGone) : drive.root().string() + ": " + std::strerror(errno);
  return fd;
}

// Checks in order: open, lock, the identity by path against the one by descriptor (a drive swapped
// under the folder meanwhile is gone), the expected identity, write access, then the layout.
// Recovery runs only after every check passes, under the lock.
std::optional<WriteSession> WriteSession::open(const platform::Drive& drive, const Options& options,
                                               std::string& why) {
  platform::UniqueFd fd = openDriveRoot(drive, why);
  if (!fd.valid()) return std::nullopt;
  if (!lockWithin(fd.get(), options.wait)) {
    why = errno == EWOULDBLOCK || errno == EINTR
              ? std::string(kBusy)
              : std::string("cannot lock the drive: ") + std::strerror(errno);
    return std::nullopt;
  }
  const DriveIdentity locked = identifyDrive(fd.get());
  if (!(identifyDrive(drive.root()) == locked)) {
    why = kGone;
    return std::nullopt;
  }
  // An unknown expected identity, as lockAndRead passes, skips this check.
  if (options.expected.known() && !(options.expected == locked)) {
    why = kOtherDrive;
    return std::nullopt;
  }
  if (::access(drive.root().c_str(), W_OK) != 0) {
    why = errno == EROFS ? "the drive is read-only"
                         : "cannot write to the drive: " + std::string(std::strerror(errno));
    return std::nullopt;
  }
  // Without init, a folder lacking the layout is refused before any recovery, so nothing is
  // removed from it.
  if (!hasPlayerLayout(drive)) {
    if (!options.init) {
      why = kNoLayout;
      return std::nullopt;
    }
    // The folders make it a player's drive for every later operation.
    for (const char* folder : kLayoutFolders) {
      if (const auto host = drive.resolve(folder)) (void)platform::forceDirectories(*host);
    }
  }
  WriteSession session(drive, std::move(fd), locked);
  // A replace recorded before a kill finishes first: its staged files look
  // like the leftovers removed next.
  tracks::FinishedReplaces replaced = tracks::finishRecordedReplaces(drive);
  if (!replaced.error.empty()) {
    why = "an interrupted replace could not be finished: " + replaced.error;
    return std::nullopt;
  }
  session.replacesFinished_ = std::move(replaced.tracks);
  // The number removed is kept on the session in leftovers_.
  session.leftovers_ = removeTemporaryFiles(drive);
  // A delete killed halfway is finished before anything else changes: a new
  // track must never take a number whose file a recorded delete still removes.
  FinishedDelete finished = finishRecordedDeletes(drive);
  if (!finished.error.empty()) {
    why = "an interrupted delete could not be finished: " + finished.error;
    return std::nullopt;
  }
  session.deletesFinished_ = std::move(finished.tracks);
  return session;
}

// Compares the identity now found at the drive's path with the one taken under the lock; empty
// means the same drive. Layout and write access are not checked again.
std::string WriteSession::check() const {
  if (!(identifyDrive(drive_.root()) == identity_)) return kGone;
  return {};
}

}  // namespace ops
