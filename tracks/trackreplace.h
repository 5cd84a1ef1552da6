// A stored track replaced in place: the number, and every playlist entry naming it, stay.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tracks/trackrow.h"
#include "tracks/trackwriter.h"

namespace tracks {

// The file of the stored row (\MUSIC\TRACKnnn.MP3) and its label replaced by
// the MP3 at source, whose summary is fresh. The new copy and label are
// flushed under temporary names first and recorded (\INFO\.TRACK012.MP3.replace),
// then each takes its name in one rename: a kill before the record leaves the
// old track and label, one after it a replace that finishRecordedReplaces
// completes. The row takes fresh's texts once the track is replaced. Empty on
// success, else why: nothing was replaced, or (said so) the label not yet.
[[nodiscard]] std::string replaceStoredTrack(const platform::Drive& drive, TrackRow& row,
                                             const std::filesystem::path& source,
                                             const device::SubItems& fresh,
                                             const WriteOptions& options);

// The tracks (CP932 names) whose replace is recorded and not finished.
[[nodiscard]] std::vector<std::string> recordedReplaces(const platform::Drive& drive);

struct FinishedReplaces {
  std::vector<std::string> tracks;  // whose replace was finished
  std::string error;                // why a recorded replace could not be
};
// Finishes every recorded replace, under the drive's write lock and before its
// temporary files are removed (the staged copies are among them): each staged
// file still there takes its name; a record without its track is dropped.
[[nodiscard]] FinishedReplaces finishRecordedReplaces(const platform::Drive& drive,
                                                      platform::Medium* medium = nullptr);

}  // namespace tracks
