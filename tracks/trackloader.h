// The track-index half of the reload: the stored rows of the track list.
#pragma once

#include "tracks/trackrow.h"

namespace platform {
class Drive;
}

namespace tracks {

// One stored row per line of \H2.PL, in its order: caption = the name, the
// sub-items from \MUSIC\name, sub-item 7 the stored marker, key 0. A name that
// is not a plain file name, or whose track is missing, still gives a row, with
// empty columns; no file outside the drive is ever read. No index: no rows.
[[nodiscard]] Rows loadTrackIndex(const platform::Drive& drive);

}  // namespace tracks
