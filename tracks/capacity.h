// How full the device drive will be once the pending tracks are written.
#pragma once

#include <cstdint>
#include <string>

#include "tracks/trackrow.h"

#include "platform/diskspace.h"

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

// The room a write may fill on a drive, counted as its file system does: each
// file in whole blocks. What the write itself needs besides its tracks (the
// labels, the index it rewrites) and a reserve are set aside first: the
// reserve holds the largest index and a few blocks for folders that grow, so
// that a delete or a repair after the write can still write its new index.
class RoomBudget {
 public:
  static constexpr std::int64_t kSpareBlocks = 4;

  // space: the drive now; indexBytes: the largest index the write will leave.
  RoomBudget(const platform::DiskSpace& space, std::int64_t indexBytes);

  // The room a file of that many bytes takes.
  [[nodiscard]] std::int64_t roomFor(std::int64_t bytes) const;
  // Takes the room of a track of that many bytes and its label; false, taking
  // nothing, when they would not fit. Always true when the size is unknown.
  [[nodiscard]] bool take(std::int64_t trackBytes);
  // What a track may still take; -1 when unknown.
  [[nodiscard]] std::int64_t left() const { return left_; }
  // Why a track of that many bytes was refused, in plain words.
  [[nodiscard]] std::string refusal(std::int64_t trackBytes) const;

 private:
  [[nodiscard]] std::int64_t withLabel(std::int64_t trackBytes) const;

  std::int64_t block_;
  std::int64_t left_;  // -1: the drive does not tell its size
};

// total = size - free plus the sizes of the pending rows' source files that are
// ordinary files; a vanished, hidden or non-regular source counts 0. A row to
// be converted counts its MP3's estimated size.
[[nodiscard]] Capacity computeCapacity(const platform::DiskSpace& space, const Rows& trackList);

}  // namespace tracks
