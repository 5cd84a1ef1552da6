// A row of the track list or of the playlist view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/subitems.h"

namespace tracks {

struct TrackRow {
  // Stored row: the bare device name (TRACK001.MP3). Pending row: the source's
  // host path (UTF-8).
  std::string caption;
  device::SubItems sub;
  std::int32_t key = 0;  // ordering key; lists stay sorted by it, stably
  bool selected = false;
  // A pending file of another format: written as the MP3 it is converted to,
  // and kFileSize holds that MP3's estimated size.
  bool convert = false;

  [[nodiscard]] bool pending() const { return sub[device::kStatus] == device::kPendingMarker; }
};

using Rows = std::vector<TrackRow>;

}  // namespace tracks
