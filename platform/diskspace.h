// Size and free space of the volume holding a folder, in 64 bits.
#pragma once

#include <cstdint>
#include <filesystem>

namespace platform {

struct DiskSpace {
  std::int64_t size = -1;  // -1: the volume cannot be queried
  std::int64_t free = -1;  // what an ordinary user may still write
  std::int64_t block = 0;  // the unit a file takes room in (a FAT cluster); 0: unknown
};

// statvfs of the folder; both -1 when it does not exist or cannot be queried.
DiskSpace queryDiskSpace(const std::filesystem::path& folder);

}  // namespace platform
