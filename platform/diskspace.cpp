// Disk figures from statvfs, in 64 bits.
#include "platform/diskspace.h"

#include <sys/statvfs.h>

namespace platform {

DiskSpace queryDiskSpace(const std::filesystem::path& folder) {
  struct statvfs st {};
  if (folder.empty() || ::statvfs(folder.c_str(), &st) != 0) return {};
  const auto unit = static_cast<std::int64_t>(st.f_frsize);
  // f_bavail, not f_bfree: blocks reserved for root are not the user's to fill.
  // A file takes whole fragments (a FAT cluster); f_bsize is only the size
  // reads like best, and may be far larger.
  const auto block = static_cast<std::int64_t>(st.f_frsize != 0 ? st.f_frsize : st.f_bsize);
  return {static_cast<std::int64_t>(st.f_blocks) * unit,
          static_cast<std::int64_t>(st.f_bavail) * unit, block};
}

}  // namespace platform
