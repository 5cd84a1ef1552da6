// Edit > Play: the files the desktop opens for the selected rows.
#pragma once

#include <filesystem>
#include <vector>

#include "tracks/trackrow.h"

namespace platform {
class Drive;
}

namespace tracks {

// For each selected row in list order: a pending row of the track list opens
// its PC file (the caption); every other row opens the device copy
// \MUSIC\caption. A caption that is not a plain file name opens nothing.
[[nodiscard]] std::vector<std::filesystem::path> playPaths(const Rows& rows,
                                                           const platform::Drive& drive,
                                                           bool isTrackList);

}  // namespace tracks
