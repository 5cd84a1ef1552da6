// What a command does with the workspace it holds between its read and its write.
// TODO(door): these belong in ops/workspace.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ops/vocabulary.h"
#include "ops/workspace.h"

namespace ops {

// Lets go of the drive's lock lockAndLoad took: the files are then read and
// converted without it (a source may read slowly, or never), and the write
// takes it again.
void releaseHold(Workspace& ws);

// Every later read of a track of the workspace reads its tags so.
void readTagsAs(Workspace& ws, const TagSettings& tags);

// Selects the rows of the track list whose name on the player is one of names
// (UTF-8, case aside); the first name no row has, or nullopt when each has one.
[[nodiscard]] std::optional<std::string> selectTracksNamed(Workspace& ws,
                                                           const std::vector<std::string>& names);

}  // namespace ops
