// The pending rows written while the ones still to be converted are converted.
#pragma once

#include "ops/levelling.h"
#include "ops/trackops.h"
#include "ops/workspacestate.h"
#include "tracks/trackwriter.h"

namespace ops {

// writeTracks for a caller that holds the drive's lock already (ws.held): the
// rows that need no conversion are written first while the cores convert the
// others, a few per core at a time, each group written as soon as it is ready
// while the next converts, so neither the drive nor the cores wait for the
// other; each source levelled by its gain in levels. The index keeps the list's order. Both
// callbacks are called on the calling thread only; either returning false stops both. What was not
// written stays pending.
[[nodiscard]] TrackWriteReport writeWhileConverting(Workspace& ws,
                                                    const tracks::WriteOptions& options,
                                                    const Levels& levels,
                                                    const ConvertProgress& converting,
                                                    const WriteProgress& progress,
                                                    const BatchWritten& batchWritten);

}  // namespace ops
