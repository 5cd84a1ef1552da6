// A playlist's entries changed by name and position, as a command asks: no selection of the user's.
#include <algorithm>
#include <optional>

#include "ops/playlistops.h"
#include "ops/trackops.h"
#include "ops/workspacestate.h"
#include "platform/asciifold.h"
#include "platform/codepage.h"
#include "playlists/catalogue.h"

namespace ops {

namespace {

PlaylistResult refusedWith(std::string why) {
  PlaylistResult result;
  result.error = std::move(why);
  return result;
}

// Why the catalogue has no such row; empty when it has.
std::string missingPlaylist(const Workspace& ws, int row) {
  const int count = ws.catalogue.count();
  if (row >= 0 && row < count) return {};
  return "no playlist " + std::to_string(row + 1) + " on the drive (it holds " +
         std::to_string(count) + ")";
}

// The stored row of the track list named name, case aside, whose track is on the drive.
std::optional<std::size_t> storedTrack(const Workspace& ws, const std::string& name) {
  const std::string stored = platform::utf8ToCp932(name);
  const auto it =
      std::find_if(ws.tracks.begin(), ws.tracks.end(), [&](const tracks::TrackRow& row) {
        return !row.pending() && platform::equalsIgnoringAsciiCase(row.caption, stored) &&
               playlists::trackFileOf(ws.drive, row.caption);
      });
  if (it == ws.tracks.end()) return std::nullopt;
  return static_cast<std::size_t>(it - ws.tracks.begin());
}

}  // namespace

PlaylistResult appendToPlaylist(Workspace& ws, int row, const std::vector<std::string>& names) {
  if (std::string why = missingPlaylist(ws, row); !why.empty()) return refusedWith(std::move(why));
  std::vector<std::size_t> picked;
  for (const std::string& name : names) {
    const auto at = storedTrack(ws, name);
    if (!at) return refusedWith(name + " is not a stored track of the drive");
    picked.push_back(*at);
  }
  showPlaylist(ws, row);
  // One drop per name keeps the order given and lets a track appear twice.
  for (const std::size_t at : picked) {
    ws.tracks[at].selected = true;
    static_cast<void>(dropOnView(ws, List::Tracks));
    ws.tracks[at].selected = false;
  }
  return writePlaylists(ws);
}

PlaylistResult removeFromPlaylist(Workspace& ws, int row, const std::vector<int>& positions) {
  if (std::string why = missingPlaylist(ws, row); !why.empty()) return refusedWith(std::move(why));
  showPlaylist(ws, row);
  for (const int position : positions) {
    if (position < 1 || static_cast<std::size_t>(position) > ws.view.size()) {
      return refusedWith("playlist " + std::to_string(row + 1) + " has no entry " +
                         std::to_string(position) + " (it holds " + std::to_string(ws.view.size()) +
                         ")");
    }
  }
  for (const int position : positions)
    ws.view[static_cast<std::size_t>(position - 1)].selected = true;
  // Kill on the view: the rows go, no file of the drive is touched.
  static_cast<void>(killRows(ws, List::Playlist));
  return writePlaylists(ws);
}

}  // namespace ops
