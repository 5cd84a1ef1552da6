// Ordering of a list's rows by their keys, and the moves of selected rows.
#pragma once

#include "tracks/trackrow.h"

namespace tracks {

// Stable ascending sort by key (the list's compare: first key minus second).
void sortByKey(Rows& rows);
// Keys 10 x position in the current order.
void renumber(Rows& rows);
// Appends the row with the key (row count, the new row included) x 10, then sorts.
void appendRow(Rows& rows, TrackRow row);
// Edit > UP / DOWN on the selected rows; false when nothing moves (empty list,
// first / last row selected).
bool moveSelectedUp(Rows& rows);
bool moveSelectedDown(Rows& rows);

}  // namespace tracks
