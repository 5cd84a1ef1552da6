// The playlist view: showing a playlist, taking it back into its slot, drops and the playlist
// write.
#include "playlists/playlistview.h"

#include <utility>

#include "device/subitems.h"
#include "platform/drive.h"
#include "tracks/rowlist.h"
#include "tracks/trackinfo.h"

namespace playlists {

void takeViewIntoSlot(Catalogue& cat, const tracks::Rows& view) {
  // -1 is the value selectPlaylist gives when no playlist is shown, so there is no slot to take
  // the view into.
  if (cat.ShownPlaylist < 0 || cat.ShownPlaylist >= MaxPlaylists) return;
  auto& entries = cat.PlaylistEntries[cat.ShownPlaylist];
  // The slot's entries are replaced wholesale, so a row removed from the view is removed from the
  // playlist.
  entries.clear();
  for (const tracks::TrackRow& row : view) entries.push_back(row.caption);
}

tracks::Rows showPlaylist(const Catalogue& cat, int slot, const platform::Drive& drive,
                          const metadata::TagOptions& tags) {
  tracks::Rows view;
  if (slot < 0 || slot >= MaxPlaylists) return view;
  for (const std::string& entry : cat.PlaylistEntries[slot]) {
    const auto host = trackFileOf(drive, entry);
    // Entries whose track file is gone are left out, so the view can hold fewer rows than the slot
    // has entries, and taking it back replaces the slot with those fewer entries.
    if (!host) continue;
    tracks::TrackRow row;
    row.caption = entry;
    row.sub[device::kStatus] = device::kPendingMarker;
    tracks::ReadTrackInfo(row.sub, *host, tags, entry);
    tracks::appendRow(view, std::move(row));
  }
  return view;
}

void selectPlaylist(Catalogue& cat, tracks::Rows& view, int row, const platform::Drive& drive,
                    const metadata::TagOptions& tags) {
  cat.selectedSinceLoad = true;
  // The old view must go into its slot before the view is cleared and ShownPlaylist changes;
  // otherwise its edits would be lost or stored in the new slot.
  takeViewIntoSlot(cat, view);
  view.clear();
  cat.selected = row >= 0 && row < cat.count() ? row : -1;
  cat.ShownPlaylist = cat.selected;
  if (cat.ShownPlaylist != -1) view = showPlaylist(cat, cat.ShownPlaylist, drive, tags);
}

bool dropRows(tracks::Rows& view, const tracks::Rows& source) {
  bool appended = false;
  for (const tracks::TrackRow& row : source) {
    if (!row.selected || row.pending() || !platform::isPlainName(row.caption)) continue;
    tracks::TrackRow copy = row;
    // Copies are deselected so the dropped rows do not arrive selected in the view.
    copy.selected = false;
    copy.sub[device::kStatus] = device::kPendingMarker;
    tracks::appendRow(view, std::move(copy));
    appended = true;
  }
  return appended;
}

bool writePlaylists(Catalogue& cat, tracks::Rows& view, const platform::Drive& drive,
                    const metadata::TagOptions& tags) {
  // Selecting the current row again stores the view's edits in its slot before any file is
  // written, and rebuilds the view from that slot.
  selectPlaylist(cat, view, cat.selected, drive, tags);
  bool allWritten = true;
  for (int slot = 0; slot < cat.count(); ++slot) {
    // A failure is remembered, but the loop goes on to the remaining slots.
    if (!writePlaylistFile(cat, slot, drive)) allWritten = false;
  }
  return allWritten;
}

}  // namespace playlists
