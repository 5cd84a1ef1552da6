// File services on host paths: plain POSIX calls, every write flushed before it counts.
#include "platform/fileops.h"

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/uniquefd.h"

namespace platform {

namespace {

constexpr std::size_t kCopyBlock = 1 << 20;
constexpr mode_t kPlainMode = 0644;

// Records errno's text in *why (when asked for) and gives false.
bool fail(std::string* why, const char* what, int error = errno) {
  if (why != nullptr) *why = std::string(what) + ": " + std::strerror(error);
  return false;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

ssize_t readSome(int fd, char* buffer, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

// Mode 0644 whatever the umask. A file system that keeps no modes (FAT through
// FUSE answers ENOSYS) or a file not ours is fine as it is.
bool makePlain(int fd, std::string* why) {
  if (::fchmod(fd, kPlainMode) == 0) return true;
  if (errno == EPERM || errno == ENOSYS || errno == ENOTSUP || errno == EOPNOTSUPP) return true;
  return fail(why, "chmod");
}

// The hidden and system attributes of a file on a FAT mount; false elsewhere.
bool hasFatHiddenAttribute(const fs::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return false;
  __u32 attributes = 0;
  if (::ioctl(fd.get(), FAT_IOCTL_GET_ATTRIBUTES, &attributes) != 0) return false;
  return (attributes & (ATTR_HIDDEN | ATTR_SYS)) != 0;
}

// Data of src into the open dst through a user buffer, block by block.
bool copyThroughBuffer(int src, int dst, std::int64_t copied, const CopyProgress& progress,
                       std::string* why) {
  // Not zero-filled: a megabyte of memset per file cost more than the copy itself.
  const std::unique_ptr<char[]> buffer(new char[kCopyBlock]);
  for (;;) {
    const ssize_t n = readSome(src, buffer.get(), kCopyBlock);
    if (n < 0) return fail(why, "read");
    if (n == 0) return true;
    if (!writeAll(dst, std::string_view(buffer.get(), static_cast<std::size_t>(n)))) {
      return fail(why, "write");
    }
    copied += n;
    if (progress && !progress(copied)) return fail(why, "copy", ECANCELED);
  }
}

// Data of src into the open dst, block by block, then flushed. The kernel
// copies where it can (no trip through our memory); else a buffer does.
bool copyContents(int src, int dst, const CopyProgress& progress, std::string* why, bool flush) {
  std::int64_t copied = 0;
  for (;;) {
    const ssize_t n = ::sendfile(dst, src, nullptr, kCopyBlock);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && copied == 0 && (errno == EINVAL || errno == ENOSYS)) {
      if (!copyThroughBuffer(src, dst, copied, progress, why)) return false;
      break;
    }
    if (n < 0) return fail(why, "write");
    if (n == 0) break;
    copied += n;
    if (progress && !progress(copied)) return fail(why, "copy", ECANCELED);
  }
  if (flush && ::fsync(dst) != 0) return fail(why, "fsync");
  // The batch's flush then waits for less: the disk writes while the next file is copied.
  if (!flush) (void)::sync_file_range(dst, 0, 0, SYNC_FILE_RANGE_WRITE);
  return true;
}

// The bytes, flushed, in a new hidden temporary file beside path: in the same
// folder, rename() stays on one file system and a search for ordinary files
// never finds a leftover. nullopt, with nothing left, on failure.
std::optional<std::string> writeTemporaryBeside(const fs::path& path, std::string_view bytes,
                                                std::string* why, bool flush = true) {
  std::string temp =
      (path.parent_path() / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  UniqueFd out(::mkstemp(temp.data()));
  if (!out.valid()) {
    fail(why, "create temporary");
    return std::nullopt;
  }
  bool ok = makePlain(out.get(), why);
  ok = ok && (writeAll(out.get(), bytes) || fail(why, "write"));
  ok = ok && (!flush || ::fsync(out.get()) == 0 || fail(why, "fsync"));
  ok = ok && (out.close() || fail(why, "close"));
  if (ok) return temp;
  const int error = errno;
  (void)out.close();
  ::unlink(temp.c_str());
  errno = error;
  return std::nullopt;
}

}  // namespace

bool fileExists(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool folderExists(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool entryExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

bool isOrdinaryFile(const fs::path& path) {
  if (!fileExists(path)) return false;
  const std::string name = path.filename().string();
  if (name.empty() || name.front() == '.') return false;
  return !hasFatHiddenAttribute(path);
}

std::optional<std::int64_t> fileSize(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(st.st_size);
}

bool makeWritable(const fs::path& path) {
  std::error_code ec;
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
  return !ec;
}

bool forceDirectories(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return folderExists(path);
}

bool removeFile(const fs::path& path) { return ::unlink(path.c_str()) == 0; }

bool copyFile(const fs::path& src, const fs::path& dst, const CopyProgress& progress,
              std::string* why, bool flush) {
  UniqueFd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) return fail(why, "open source");
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return fail(why, "stat source");
  if (!S_ISREG(st.st_mode)) return fail(why, "open source", EISDIR);
  struct stat target {};
  if (::stat(dst.c_str(), &target) == 0 && target.st_dev == st.st_dev &&
      target.st_ino == st.st_ino) {
    return fail(why, "copy onto itself", EINVAL);  // truncating dst would destroy src
  }
  // Never write through a link at the target: it could point anywhere.
  UniqueFd out(
      ::open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kPlainMode));
  if (!out.valid()) return fail(why, "create target");
  // A read-only source must still give a plain writable copy, whatever the umask.
  bool ok = makePlain(out.get(), why);
  ok = ok && copyContents(in.get(), out.get(), progress, why, flush);
  if (ok && !out.close()) ok = fail(why, "close target");
  if (ok) {
    if (flush) (void)syncFolder(dst.parent_path());  // the file's data is already on the medium
    return true;
  }
  // A partial copy must not look like a stored track.
  (void)out.close();
  ::unlink(dst.c_str());
  return false;
}

bool writeFileWhole(const fs::path& path, std::string_view bytes, std::string* why) {
  UniqueFd out(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kPlainMode));
  if (!out.valid()) return fail(why, "create");
  bool ok = writeAll(out.get(), bytes) || fail(why, "write");
  ok = ok && (::fsync(out.get()) == 0 || fail(why, "fsync"));
  ok = ok && (out.close() || fail(why, "close"));
  if (ok) {
    (void)syncFolder(path.parent_path());  // the file's data is already on the medium
    return true;
  }
  (void)out.close();
  ::unlink(path.c_str());
  return false;
}

bool renameNoReplace(const fs::path& from, const fs::path& to, std::string* why) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return fail(why, "rename");
  if (entryExists(to)) return fail(why, "rename", EEXIST);
  return ::rename(from.c_str(), to.c_str()) == 0 || fail(why, "rename");
}

bool createFileExclusive(const fs::path& path, std::string_view bytes, std::string* why) {
  // Written whole under a temporary name first: a kill never leaves the name on a torn file.
  const auto temp = writeTemporaryBeside(path, bytes, why);
  if (!temp) return false;
  if (!renameNoReplace(*temp, path, why)) {
    const int error = errno;
    ::unlink(temp->c_str());
    errno = error;
    return false;
  }
  (void)syncFolder(path.parent_path());  // the data is on the medium; the name follows
  return true;
}

std::optional<fs::path> copyToTemporary(const fs::path& src, const fs::path& folder,
                                        std::string_view name, const CopyProgress& progress,
                                        std::string* why) {
  std::string temp = (folder / ("." + std::string(name) + ".tmp-XXXXXX")).string();
  {
    UniqueFd reserve(::mkstemp(temp.data()));
    if (!reserve.valid()) {
      fail(why, "create temporary");
      return std::nullopt;
    }
  }
  if (!copyFile(src, temp, progress, why, false)) {
    ::unlink(temp.c_str());
    return std::nullopt;
  }
  return fs::path(temp);
}

std::optional<fs::path> writeTemporary(const fs::path& path, std::string_view bytes,
                                       std::string* why) {
  auto temp = writeTemporaryBeside(path, bytes, why, false);
  if (!temp) return std::nullopt;
  return fs::path(*temp);
}

bool renameOver(const fs::path& from, const fs::path& to, std::string* why) {
  return ::rename(from.c_str(), to.c_str()) == 0 || fail(why, "rename");
}

bool isTemporaryName(std::string_view name) {
  constexpr std::string_view kMark = ".tmp-";
  constexpr std::size_t kSuffix = 6;  // mkstemp's XXXXXX
  if (name.size() < 1 + kMark.size() + kSuffix || name.front() != '.') return false;
  return name.substr(name.size() - kSuffix - kMark.size(), kMark.size()) == kMark;
}

bool flushFile(const fs::path& path) {
  // Read-only is enough: fsync flushes what any descriptor of the file wrote.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  return fd.valid() && ::fsync(fd.get()) == 0;
}

bool syncFolder(const fs::path& folder) {
  UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return false;
  // Some file systems (FUSE ones among them) cannot sync a folder; the data itself is synced.
  if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP) return false;
  return true;
}

bool syncFileSystem(const fs::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return fd.valid() && ::syncfs(fd.get()) == 0;
}

bool writeFileAtomic(const fs::path& path, std::string_view bytes, std::string* why) {
  const auto temp = writeTemporaryBeside(path, bytes, why);
  if (!temp) return false;
  if (::rename(temp->c_str(), path.c_str()) != 0) {
    fail(why, "rename");
    ::unlink(temp->c_str());
    return false;
  }
  if (!syncFolder(path.parent_path())) return fail(why, "fsync folder");
  return true;
}

std::optional<std::string> readFileHead(const fs::path& path, std::size_t maxBytes) {
  // Non-blocking open and a regular file only: a fifo or device node (on a
  // drive, say) would otherwise hang the read.
  UniqueFd in(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!in.valid()) return std::nullopt;
  struct stat st {};
  if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string bytes;
  constexpr std::size_t kChunk = 64 * 1024;
  // A small file is read in a piece of its own size and one byte more (to see
  // its end): a 64 KiB block cleared for each index file cost a command's start.
  std::size_t chunk = kChunk;
  if (st.st_size >= 0 && static_cast<std::uint64_t>(st.st_size) < kChunk)
    chunk = static_cast<std::size_t>(st.st_size) + 1;
  while (bytes.size() < maxBytes) {
    const std::size_t want = std::min(chunk, maxBytes - bytes.size());
    const std::size_t have = bytes.size();
    bytes.resize(have + want);
    const ssize_t n = readSome(in.get(), bytes.data() + have, want);
    if (n < 0) return std::nullopt;
    bytes.resize(have + static_cast<std::size_t>(n));
    if (n == 0) break;
    chunk = kChunk;  // a file that grew since is read on in whole blocks
  }
  return bytes;
}

}  // namespace platform
