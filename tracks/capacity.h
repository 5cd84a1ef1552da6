// How full the device drive will be once the pending tracks are written.
#pragma once

#include <cstdint>

#include "tracks/trackrow.h"

namespace platform {
struct DiskSpace;
}

namespace tracks {

// Byte counts in 64 bits: the drive may be larger than the gauge's 32-bit range.
struct Capacity {
  std::int64_t size = -1;  // -1: the drive cannot be queried; 0: it does not say its size
  std::int64_t free = -1;
  std::int64_t total = 0;  // in use now plus every pending track

  // Some file systems (FUSE and network ones among them) report no blocks at
  // all: nothing is known against the write, which still fails cleanly on a full drive.
  [[nodiscard]] bool sizeUnknown() const { return size == 0; }
  // The pending tracks fit (or the size is unknown); a drive they would fill exactly does not.
  [[nodiscard]] bool fits() const { return sizeUnknown() || (size > 0 && total < size); }
};

// total = size - free plus the sizes of the pending rows' source files that are
// ordinary files; a vanished, hidden or non-regular source counts 0. A row to
// be converted counts its MP3's estimated size.
[[nodiscard]] Capacity computeCapacity(const platform::DiskSpace& space, const Rows& trackList);

}  // namespace tracks
