// Which files of the computer may be read as music.
#include "tracks/sourcefile.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <array>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace tracks {

namespace {

// [folder]: where the kernel's interfaces are mounted on every Linux system.
constexpr std::array<std::string_view, 3> kSystemFolders = {"/proc", "/sys", "/dev"};

// [statfs f_type]: the same interfaces mounted anywhere else (a container's /host/proc).
constexpr std::array<long, 6> kSystemFileSystems = {PROC_SUPER_MAGIC, SYSFS_MAGIC,
                                                    DEBUGFS_MAGIC,    TRACEFS_MAGIC,
                                                    SECURITYFS_MAGIC, CGROUP2_SUPER_MAGIC};

bool under(const fs::path& path, std::string_view folder) {
  const std::string text = path.string();
  return text.size() >= folder.size() && text.compare(0, folder.size(), folder) == 0 &&
         (text.size() == folder.size() || text[folder.size()] == '/');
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

std::string sourceRefusal(const fs::path& path) {
  struct stat st {};
  // What is not there, or cannot be looked at, the readers report as such.
  if (::stat(path.c_str(), &st) != 0) return {};
  std::error_code ec;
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
