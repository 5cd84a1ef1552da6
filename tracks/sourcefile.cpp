// Which files of the computer may be read as music.
#include "tracks/sourcefile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <string_view>
#include <system_error>

#include "platform/fileops.h"
#include "platform/mountinfo.h"

namespace fs = std::filesystem;

namespace tracks {

namespace {

// [folder]: where the kernel's interfaces are mounted on every Linux system.
constexpr std::array<std::string_view, 3> kSystemFolders = {"/proc", "/sys", "/dev"};

// [statfs f_type]: the same interfaces mounted anywhere else (a container's /host/proc).
constexpr std::array<long, 6> kSystemFileSystems = {PROC_SUPER_MAGIC, SYSFS_MAGIC,
                                                    DEBUGFS_MAGIC,    TRACEFS_MAGIC,
                                                    SECURITYFS_MAGIC, CGROUP2_SUPER_MAGIC};

// [mount type]: file systems served by another machine, which may stop answering.
constexpr std::array<std::string_view, 12> kNetworkTypes = {
    "nfs", "nfs4", "cifs",      "smb3",           "fuse.sshfs", "fuse.rclone",
    "9p",  "ceph", "glusterfs", "fuse.glusterfs", "davfs",      "afs"};

bool under(const fs::path& path, std::string_view folder) {
  const std::string text = path.string();
  return text.size() >= folder.size() && text.compare(0, folder.size(), folder) == 0 &&
         (text.size() == folder.size() || text[folder.size()] == '/');
}

// The type of the mount that holds the path, by its mount point (the path
// as written: asking the file system could hang on the very mount in question).
std::string mountTypeOf(const fs::path& absolute) {
  const auto table = platform::readFileHead("/proc/self/mountinfo", 4 << 20);
  if (!table) return {};
  std::string type;
  std::size_t longest = 0;
  for (const platform::MountEntry& mount : platform::parseMountinfo(*table)) {
    const std::string point = mount.point.string();
    if (point.size() >= longest && under(absolute, point == "/" ? "" : point)) {
      longest = point.size();
      type = mount.type;
    }
  }
  return type;
}

bool onSystemFileSystem(const fs::path& path) {
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return false;
  for (const long type : kSystemFileSystems) {
    if (static_cast<long>(fs.f_type) == type) return true;
  }
  return false;
}

}  // namespace

bool answersWithin(const fs::path& path, std::chrono::milliseconds limit) {
  const std::string name = path.string();
  const pid_t child = ::fork();
  if (child == 0) {
    // Only calls safe after a fork in a process with threads.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    ::_exit(fd >= 0 && ::read(fd, buffer, sizeof buffer) >= 0 ? 0 : 1);
  }
  if (child < 0) return true;  // no child to ask through: the read goes ahead as it would
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      // Reaped when it goes soon; one stuck beyond a kill is left to the system.
      for (int tries = 0; tries < 20 && ::waitpid(child, &status, WNOHANG) == 0; ++tries)
        ::usleep(5000);
      return false;
    }
    ::usleep(5000);
  }
  return true;
}

std::string sourceRefusal(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec).lexically_normal();
  const std::string type = mountTypeOf(ec ? path : absolute);
  if (std::find(kNetworkTypes.begin(), kNetworkTypes.end(), type) != kNetworkTypes.end() &&
      !answersWithin(path, kNetworkAnswerTime))
    return "it did not answer within " + std::to_string(kNetworkAnswerTime.count()) +
           " s (a network drive that does not respond)";
  struct stat st {};
  // What is not there, or cannot be looked at, the readers report as such.
  if (::stat(path.c_str(), &st) != 0) return {};
  const fs::path real = fs::weakly_canonical(fs::absolute(path, ec), ec);
  for (const std::string_view folder : kSystemFolders) {
    if (under(ec ? path : real, folder))
      return "a file of the system (" + std::string(folder) + "), not music";
  }
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (onSystemFileSystem(path)) return "a file of the system, not music";
  return {};
}

}  // namespace tracks
