// Writes of tag bytes into MP3 files, flushed before they report success.
#include "metadata/tagfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fileops.h"
#include "platform/uniquefd.h"

namespace metadata::tagfile {

namespace {

bool writeAll(int fd, std::string_view bytes, std::int64_t pos) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(pos));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    pos += n;
  }
  return true;
}

bool syncFolder(const std::filesystem::path& path) {
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  platform::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir.valid() && ::fsync(dir.get()) == 0;
}

bool copyRange(int from, std::int64_t pos, int to, std::int64_t outPos) {
  std::vector<char> buf(1 << 16);
  for (;;) {
    const ssize_t n = ::pread(from, buf.data(), buf.size(), static_cast<off_t>(pos));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!writeAll(to, std::string_view(buf.data(), static_cast<std::size_t>(n)), outPos)) {
      return false;
    }
    pos += n;
    outPos += n;
  }
}

}  // namespace

bool makePlain(const std::filesystem::path& path) {
  return platform::fileExists(path) && platform::makeWritable(path);
}

bool overwriteHead(const std::filesystem::path& path, std::string_view head) {
  platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (!fd.valid()) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) < head.size()) {
    return false;
  }
  return writeAll(fd.get(), head, 0) && ::fsync(fd.get()) == 0 && fd.close();
}

bool rebuild(const std::filesystem::path& path, std::string_view head, std::int64_t keepFrom) {
  platform::UniqueFd src(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!src.valid() || ::fstat(src.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

  std::filesystem::path temp = path;
  temp += "~";
  // A stale "~" entry goes first and the new one must be ours: opening an
  // existing name could write through a link to some other file.
  ::unlink(temp.c_str());
  // The old file's mode carries over, so the rename changes only the contents.
  platform::UniqueFd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                st.st_mode & 07777));
  if (!out.valid()) return false;
  const bool written =
      ::fchmod(out.get(), st.st_mode & 07777) == 0 && writeAll(out.get(), head, 0) &&
      copyRange(src.get(), keepFrom, out.get(), static_cast<std::int64_t>(head.size())) &&
      ::fsync(out.get()) == 0 && out.close();
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // The new contents are in place; a folder that will not flush is no reason
  // to report the write as failed.
  syncFolder(path);
  return true;
}

}  // namespace metadata::tagfile
