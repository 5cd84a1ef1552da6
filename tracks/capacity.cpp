// How full the device drive will be once the pending tracks are written.
#include "tracks/capacity.h"

#include <cstdlib>
#include <filesystem>

#include "platform/diskspace.h"
#include "platform/fileops.h"

namespace tracks {

Capacity computeCapacity(const platform::DiskSpace& space, const Rows& trackList) {
  Capacity capacity;
  capacity.size = space.size;
  capacity.free = space.free;
  capacity.total = space.size - space.free;
  for (const TrackRow& row : trackList) {
    if (!row.pending()) continue;
    // What goes to the drive is the MP3 it becomes, not its source.
    if (row.convert) {
      capacity.total += std::strtoll(row.sub[device::kFileSize].c_str(), nullptr, 10);
      continue;
    }
    const std::filesystem::path source(row.caption);
    if (!platform::isOrdinaryFile(source)) continue;
    capacity.total += platform::fileSize(source).value_or(0);
  }
  return capacity;
}

}  // namespace tracks
