// The playlists' operations on a drive: New, Replace, Kill, UP, DOWN, the playlist write.
#pragma once

#include <string>
#include <string_view>

#include "ops/workspace.h"
#include "playlists/playlistname.h"

namespace device {
struct LabelFont;
}

namespace ops {

struct PlaylistResult {
  bool ok = false;
  std::string error;  // why nothing (or not everything) was written; plain English
};

// The name the user typed (UTF-8) as a playlist's label would store it:
// whether the code page and the label's field hold it whole.
[[nodiscard]] playlists::PlaylistName playlistNameFor(std::string_view utf8);

// Selecting a catalogue row: the view goes back into its slot and shows the
// row's playlist. Nothing is written.
void selectPlaylist(Workspace& ws, int row);

// A new empty playlist at the end of the catalogue (the drive's lock held; a
// root list changed by another program since it was read refuses).
PlaylistResult newPlaylist(Workspace& ws, const std::string& name, const device::LabelFont& font,
                           bool init = false);
// The selected playlist's label gets the name (the caller reads the drive again).
PlaylistResult replacePlaylistName(Workspace& ws, const std::string& name,
                                   const device::LabelFont& font);
// The selected playlist leaves the root list, then its files are deleted.
PlaylistResult killPlaylist(Workspace& ws);
// The selected playlist one place up or down, and the root list written.
PlaylistResult movePlaylist(Workspace& ws, bool up);
// The view into its slot, then every playlist file whose entries differ from
// the drive's. A file another program changed since it was read refuses the
// whole write.
PlaylistResult writePlaylists(Workspace& ws);

// Copies of the selected stored rows of the track list (or of the view
// itself) appended to the view; false when the drop is refused.
bool dropOnView(Workspace& ws, bool fromTrackList);

}  // namespace ops
