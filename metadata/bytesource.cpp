// Random-access reads from a file or from bytes in memory.
#include "metadata/bytesource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace metadata {

bool MemorySource::readAt(std::int64_t pos, std::size_t count, std::string& out) {
  out.clear();
  if (pos < 0) return false;
  if (pos >= size()) return true;
  out.assign(bytes_.substr(static_cast<std::size_t>(pos), count));
  return true;
}

FileSource::FileSource(const std::filesystem::path& path) {
  // Non-blocking, so that a named pipe put where a file was expected cannot
  // hang the open; it is turned away as no regular file just below.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) return;
  struct stat st {};
  // A folder or device is no file to analyse.
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  size_ = static_cast<std::int64_t>(st.st_size);
}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileSource::readAt(std::int64_t pos, std::size_t count, std::string& out) {
  out.clear();
  if (fd_ < 0 || pos < 0) return false;
  out.resize(count);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd_, out.data() + got, count - got,
                              static_cast<off_t>(pos + static_cast<std::int64_t>(got)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.clear();
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return true;
}

}  // namespace metadata
