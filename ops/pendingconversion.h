// The rows of a track list that need converting, converted before the drive is locked.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ops/conversion.h"
#include "ops/levelling.h"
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
  ConvertedFolder levelledFolder;  // MP3s copied with their gain moved
  tracks::ConvertedSources sources;
  std::vector<tracks::WriteFailure> failures;
  // Files converted with a fault (damaged parts skipped): "path: what".
  std::vector<std::string> warnings;
  ConversionDigests digests;  // of each source converted, read before the lock like the rest
  std::map<std::string, double> gains;  // by source: the levelling its MP3 carries
  bool cancelled = false;
};

// The figures of the MP3 a row was converted to, in place of the estimate;
// its tags where the row has none.
void takeWrittenFigures(tracks::TrackRow& row, const std::filesystem::path& mp3,
                        const metadata::TagOptions& tags);

// Converts the pending rows marked for it (each source once), all cores at
// once, without the drive's lock: it takes minutes, and a source that reads
// slowly must never keep the drive from other writers.
// With levels, each source is levelled by its gain: a converted one as it is
// converted, an MP3 by a copy with its frames' gains moved (levelledCopies).
[[nodiscard]] PendingConversion convertPending(const tracks::Rows& rows,
                                               const convert::ConvertOptions& options,
                                               const ConvertProgress& converting,
                                               const Levels& levels = {});

// The pending MP3 rows with a gain, copied losslessly levelled into a host
// temporary folder (whole 1.5 dB steps, toward less gain): the source files
// are only read. A copy that fails leaves its row to be written as it is,
// with a warning.
[[nodiscard]] PendingConversion levelledCopies(const tracks::Rows& rows, const Levels& levels);

// writeTracks with its conversion done already: the caller converted before
// taking the lock it now holds (in ws.held) or that this takes.
[[nodiscard]] TrackWriteReport writeConvertedTracks(
    Workspace& ws, const tracks::WriteOptions& options, const PendingConversion& converted,
    const WriteProgress& progress = {}, bool init = false, const BatchWritten& batchWritten = {});

}  // namespace ops
