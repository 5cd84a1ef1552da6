// Edit > Kill: removing the selected rows, and the device files of stored tracks.
#pragma once

#include <string>
#include <vector>

#include "tracks/trackrow.h"

namespace platform {
class Drive;
}

namespace tracks {

struct KillReport {
  int removed = 0;                // rows that left the list
  std::vector<std::string> kept;  // captions of stored rows whose track could not be deleted
};

// Goes through the rows in order. A selected stored row of the track list
// (deleteDeviceFiles) loses \MUSIC\caption, then \INFO\caption, and leaves the
// list; when the track file cannot be deleted (missing, write-protected, not a
// plain name) nothing is touched and the row stays. Selected pending rows, and
// every selected row of the playlist view (deleteDeviceFiles false), just leave.
// Keys are not renumbered; the caller rewrites the index for the track list.
KillReport killSelected(Rows& rows, const platform::Drive& drive, bool deleteDeviceFiles);

}  // namespace tracks
