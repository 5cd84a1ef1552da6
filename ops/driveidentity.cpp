// Which drive a folder is, from statx.
#include "ops/driveidentity.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace ops {

namespace {

DriveIdentity fromStatx(int dirfd, const char* path, int flags) {
  struct statx st {};
  // A failed statx returns an all-zero identity, which known() treats as unknown.
  if (::statx(dirfd, path, flags, STATX_INO | STATX_MNT_ID, &st) != 0) return {};
  DriveIdentity id;
  // Major number in the high 32 bits, minor in the low, so distinct devices give distinct values.
  id.device = (static_cast<std::uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
  id.inode = st.stx_ino;
  // mountId stays 0 when the kernel does not report it.
  if ((st.stx_mask & STATX_MNT_ID) != 0) id.mountId = st.stx_mnt_id;
  return id;
}

}  // namespace

DriveIdentity identifyDrive(const std::filesystem::path& root) {
  return fromStatx(AT_FDCWD, root.c_str(), 0);
}

// An empty path with AT_EMPTY_PATH makes statx examine the descriptor itself.
DriveIdentity identifyDrive(int fd) { return fromStatx(fd, "", AT_EMPTY_PATH); }

}  // namespace ops
