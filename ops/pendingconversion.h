// The rows of a track list that need converting, converted before the drive is locked.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ops/conversion.h"
#include "ops/trackops.h"
#include "ops/workspacestate.h"
#include "tracks/trackwriter.h"

namespace ops {

// The audio of a converted source and of the MP3 it became, by source path.
using ConversionDigests = std::map<std::string, std::pair<std::string, std::string>>;

// The MP3s of the rows to be converted, and the folder that holds them until
// the write is done.
struct PendingConversion {
  ConvertedFolder folder;
  tracks::ConvertedSources sources;
  std::vector<tracks::WriteFailure> failures;
  // Files converted with a fault (damaged parts skipped): "path: what".
  std::vector<std::string> warnings;
  ConversionDigests digests;  // of each source converted, read before the lock like the rest
  bool cancelled = false;
};

// Converts the pending rows marked for it (each source once), all cores at
// once, without the drive's lock: it takes minutes, and a source that reads
// slowly must never keep the drive from other writers.
[[nodiscard]] PendingConversion convertPending(const tracks::Rows& rows,
                                               const convert::ConvertOptions& options,
                                               const ConvertProgress& converting);

// writeTracks with its conversion done already: the caller converted before
// taking the lock it now holds (in ws.held) or that this takes.
[[nodiscard]] TrackWriteReport writeConvertedTracks(
    Workspace& ws, const tracks::WriteOptions& options, const PendingConversion& converted,
    const WriteProgress& progress = {}, bool init = false, const BatchWritten& batchWritten = {});

}  // namespace ops
