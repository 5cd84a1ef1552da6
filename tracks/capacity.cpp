// How full the device drive will be once the pending tracks are written.
#include "tracks/capacity.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "device/indexfile.h"
#include "device/labelfile.h"
#include "platform/diskspace.h"
#include "platform/fileops.h"

namespace tracks {

namespace {

// The largest track index the player reads: every number taken.
std::int64_t largestIndexBytes() {
  const std::vector<std::string> names(device::kMaxIndexRows, "TRACK000.MP3");
  return static_cast<std::int64_t>(device::encodeTrackIndex(names).size());
}

}  // namespace

RoomBudget::RoomBudget(const platform::DiskSpace& space, std::int64_t indexBytes)
    : block_(space.block > 0 ? space.block : 1), left_(-1) {
  // No blocks at all (FUSE and network file systems may say so): nothing is known.
  if (space.size <= 0 || space.free < 0) return;
  const std::int64_t reserve = roomFor(largestIndexBytes()) + kSpareBlocks * block_;
  left_ = std::max<std::int64_t>(0, space.free - reserve - roomFor(indexBytes));
}

std::int64_t RoomBudget::roomFor(std::int64_t bytes) const {
  return (std::max<std::int64_t>(bytes, 0) + block_ - 1) / block_ * block_;
}

std::int64_t RoomBudget::withLabel(std::int64_t trackBytes) const {
  return roomFor(trackBytes) + roomFor(static_cast<std::int64_t>(device::kLabelRecordSize));
}

bool RoomBudget::take(std::int64_t trackBytes) {
  if (left_ < 0) return true;
  const std::int64_t needed = withLabel(trackBytes);
  if (needed > left_) return false;
  left_ -= needed;
  return true;
}

std::string RoomBudget::refusal(std::int64_t trackBytes) const {
  return "the drive is full: it needs " + std::to_string(withLabel(trackBytes)) +
         " bytes with its label, and " + std::to_string(left_) +
         " are left (some room is always kept for the track index)";
}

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
