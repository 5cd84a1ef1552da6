// Which drive a folder is: its root's device and inode and the mount it sits on.
#pragma once

#include <cstdint>
#include <filesystem>

namespace ops {

struct DriveIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t mountId = 0;  // 0 where the kernel does not say

  [[nodiscard]] bool known() const { return device != 0 || inode != 0; }
  friend bool operator==(const DriveIdentity&, const DriveIdentity&) = default;
};

// The identity of the folder now; unknown when it cannot be examined. A
// pulled drive leaves its mount point behind: the same path, another identity.
[[nodiscard]] DriveIdentity identifyDrive(const std::filesystem::path& root);
// The same for an open descriptor of the root (the lock's).
[[nodiscard]] DriveIdentity identifyDrive(int fd);

}  // namespace ops
