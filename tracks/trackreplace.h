// A stored track replaced in place: the number, and every playlist entry naming it, stay.
#pragma once

#include <filesystem>
#include <string>

#include "tracks/trackrow.h"
#include "tracks/trackwriter.h"

namespace tracks {

// The file of the stored row (\MUSIC\TRACKnnn.MP3) and its label replaced by
// the MP3 at source, whose summary is fresh. The new copy and label are
// flushed under temporary names first, then each takes its name in one rename:
// a kill leaves the old track or the new one, never a part of either (though a
// kill between the two renames leaves the new track under its old label). The
// row takes fresh's texts once the track is replaced. Empty on success, else
// why: nothing was replaced, or (said so) the label was not.
[[nodiscard]] std::string replaceStoredTrack(const platform::Drive& drive, TrackRow& row,
                                             const std::filesystem::path& source,
                                             const device::SubItems& fresh,
                                             const WriteOptions& options);

}  // namespace tracks
