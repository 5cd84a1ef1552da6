// A plain-text log file that several processes append to, rotated once past a size.
#include "platform/appendlog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <system_error>

#include "platform/uniquefd.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

UniqueFd openForAppend(const fs::path& file) {
  return UniqueFd(
      ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
}

// The descriptor still names the file at that path: another process may have
// rotated it between the open and the lock.
bool stillCurrent(int fd, const fs::path& file) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::lstat(file.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool writeAll(int fd, std::string_view text) {
  // O_APPEND makes one write land whole at the end; a short one is retried
  // for the rest rather than lost.
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

AppendLog::AppendLog(fs::path file, std::uint64_t limit) : file_(std::move(file)), limit_(limit) {}

fs::path AppendLog::rotated() const { return fs::path(file_.string() + ".1"); }

bool AppendLog::append(std::string_view entry) const {
  constexpr int kAttempts = 32;
  const fs::path folder = file_.parent_path();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
  }
  // Again after each rotation by another process; busy writers may rotate a
  // small log several times over while this one waits for the lock.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    UniqueFd fd = openForAppend(file_);
    if (!fd.valid()) return false;
    // The lock only orders rotations; appends are whole without it.
    if (::flock(fd.get(), LOCK_EX) != 0) return writeAll(fd.get(), entry);
    if (!stillCurrent(fd.get(), file_)) continue;
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) >= limit_ &&
        ::rename(file_.c_str(), rotated().c_str()) == 0) {
      fd = openForAppend(file_);
      if (!fd.valid()) return false;
    }
    return writeAll(fd.get(), entry) && fd.close();
  }
  return false;
}

std::vector<std::string> AppendLog::tail(std::size_t count) const {
  std::deque<std::string> lines;
  // Just after a rotation the newest file holds little: the one before goes first.
  for (const fs::path& file : {rotated(), file_}) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      lines.push_back(std::move(line));
      if (lines.size() > count) lines.pop_front();
    }
  }
  return {lines.begin(), lines.end()};
}

}  // namespace platform
