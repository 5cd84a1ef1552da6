// The playlist view: the working copy of the shown playlist, as track rows.
#pragma once

#include "metadata/tagoptions.h"
#include "playlists/catalogue.h"
#include "tracks/trackrow.h"

namespace platform {
class Drive;
}

namespace playlists {

// The view's captions, in its order, become the entries of the shown slot;
// nothing happens while no playlist is shown.
void takeViewIntoSlot(Catalogue& cat, const tracks::Rows& view);

// Rows for the slot's entries whose track file exists in \MUSIC\: caption the
// entry, sub-items from the track, the pending marker (so Kill on the view
// never deletes a file), keys 10, 20, ...
[[nodiscard]] tracks::Rows showPlaylist(const Catalogue& cat, int slot,
                                        const platform::Drive& drive,
                                        const metadata::TagOptions& tags = {});

// A catalogue row is selected (-1 or out of range: none): the view goes back
// into the slot it showed, then shows the selected playlist afresh.
void selectPlaylist(Catalogue& cat, tracks::Rows& view, int row, const platform::Drive& drive,
                    const metadata::TagOptions& tags = {});

// Appends copies of the selected stored rows of the source with the pending
// marker and keys (row count) x 10. Rows still pending are passed over: their
// caption is a path on the PC, not a track of the drive. True when a row was
// appended. The caller writes the pending tracks first and refuses the drop
// unless cat.selectedSinceLoad.
bool dropRows(tracks::Rows& view, const tracks::Rows& source);

// Takes the view into its slot and shows the selection afresh, then rewrites
// every playlist file of the catalogue (temporary name, then rename). False
// when a file could not be written; the others are written all the same.
[[nodiscard]] bool writePlaylists(Catalogue& cat, tracks::Rows& view, const platform::Drive& drive,
                                  const metadata::TagOptions& tags = {});

}  // namespace playlists
