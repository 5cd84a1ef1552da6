// Random-access reads from a file or from bytes in memory.
#include "metadata/bytesource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace metadata {

namespace {

// Up to count bytes at pos, fewer only at the end of the file; nullopt on a read error.
std::optional<std::size_t> preadAll(int fd, char* out, std::size_t count, std::int64_t pos) {
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd, out + got, count - got,
                              static_cast<off_t>(pos + static_cast<std::int64_t>(got)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

}  // namespace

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
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  // A folder or device is no file to analyse.
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  fd_ = std::move(fd);
  size_ = static_cast<std::int64_t>(st.st_size);
}

FileSource::FileSource(platform::UniqueFd fd, std::int64_t size)
    : fd_(std::move(fd)), size_(size) {}

FileSource::~FileSource() = default;

bool FileSource::readAt(std::int64_t pos, std::size_t count, std::string& out) {
  out.clear();
  if (!fd_.valid() || pos < 0) return false;
  if (count == 0) return true;
  // Beyond the length the file had when opened only the file itself can tell.
  if (pos >= size_) return readDirect(pos, count, out);
  const auto want = static_cast<std::size_t>(
      std::min<std::uint64_t>(count, static_cast<std::uint64_t>(size_ - pos)));
  const Window* window = windowFor(pos, want);
  if (window == nullptr) return readDirect(pos, count, out);
  out.assign(window->buffer.data() + (pos - window->at), want);
  return true;
}

const FileSource::Window* FileSource::windowFor(std::int64_t pos, std::size_t count) {
  const std::int64_t tailAt = std::max<std::int64_t>(0, size_ - std::int64_t{kTailBytes});
  Window* window = &window_;
  std::int64_t at = pos;
  if (pos + static_cast<std::int64_t>(count) <= std::int64_t{kHeadBytes}) {
    window = &head_;
    at = 0;
  } else if (pos >= tailAt) {
    window = &tail_;
    at = tailAt;
  } else if (count > kWindowBytes) {
    return nullptr;
  }
  if (window->holds(pos, count)) return window;
  // The head and the tail are read once: what a short read left out is read piece by piece.
  if (window != &window_ && window->at == at) return nullptr;
  if (!fill(*window, at)) return nullptr;
  return window->holds(pos, count) ? window : nullptr;
}

bool FileSource::fill(Window& window, std::int64_t at) {
  const auto count = static_cast<std::size_t>(
      std::min<std::uint64_t>(window.buffer.size(), static_cast<std::uint64_t>(size_ - at)));
  window.at = -1;
  const std::optional<std::size_t> got = preadAll(fd_.get(), window.buffer.data(), count, at);
  if (!got) return false;
  window.at = at;
  window.length = *got;
  return true;
}

bool FileSource::readDirect(std::int64_t pos, std::size_t count, std::string& out) {
  out.resize(count);
  const std::optional<std::size_t> got = preadAll(fd_.get(), out.data(), count, pos);
  if (!got) {
    out.clear();
    return false;
  }
  out.resize(*got);
  return true;
}

}  // namespace metadata
