// The playlists' operations on a drive: New, Replace, Kill, UP, DOWN, the playlist write.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ops/vocabulary.h"
#include "ops/workspace.h"

namespace ops {

// error: why nothing (or not everything) was written. ok() with nothing
// changed: there was nothing to do (UP on the first playlist).
struct PlaylistResult : Outcome {};

// The name the user typed as a playlist's label would store it.
struct PlaylistName {
  std::string stored;   // the player's bytes (CP932) that would be stored
  std::string problem;  // what would change, in plain words; empty when it is stored whole
  // The one change: characters the code page lacks spelled with ones it has
  // ("Fran" for "Från"), which needs no asking; the front end says what it stored.
  bool onlyTransliterated = false;
  [[nodiscard]] bool whole() const { return problem.empty(); }
  [[nodiscard]] bool storableAsIs() const { return whole() || onlyTransliterated; }
};
// With tags.unicode (the default) characters the code page lacks are
// transliterated; classic mode gives them "?" as earlier versions did.
[[nodiscard]] PlaylistName playlistNameFor(std::string_view utf8, const TagSettings& tags);

// Selecting a catalogue row: the view goes back into its slot and shows the
// row's playlist. Nothing is written.
void showPlaylist(Workspace& ws, int row);

// A new empty playlist at the end of the catalogue (the drive's lock held; a
// root list changed by another program since it was read refuses).
// name: the player's bytes (PlaylistName::stored).
PlaylistResult createPlaylist(Workspace& ws, const std::string& name, const LabelFont& font,
                              Layout layout = Layout::Existing);
// The selected playlist's label gets the name (the caller reads the drive again).
PlaylistResult replacePlaylistName(Workspace& ws, const std::string& name, const LabelFont& font);
// The selected playlist leaves the root list, then its files are deleted.
PlaylistResult deletePlaylist(Workspace& ws);
// The selected playlist one place up or down, and the root list written.
PlaylistResult movePlaylist(Workspace& ws, Direction direction);
// The view into its slot, then every playlist file whose entries differ from
// the drive's. A file another program changed since it was read refuses the
// whole write.
PlaylistResult writePlaylists(Workspace& ws);

// Copies of the selected stored rows of the track list (or of the view
// itself) appended to the view; false when the drop is refused.
bool dropOnView(Workspace& ws, List from);

// The playlist of the catalogue row (from 0) with the stored tracks named
// (case aside) appended in the order given, then written; a name that is no
// stored track on the drive refuses the whole change.
PlaylistResult appendToPlaylist(Workspace& ws, int row, const std::vector<std::string>& names);
// The entries at these positions (from 1) leave the playlist, then it is
// written; a position it does not have refuses the whole change.
PlaylistResult removeFromPlaylist(Workspace& ws, int row, const std::vector<int>& positions);

}  // namespace ops
