// What the window or a command holds of one drive, as the front ends see it:
// the lists are the operations' own, read through these calls.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ops/driveidentity.h"
#include "ops/vocabulary.h"

namespace ops {

// The drive read, its lists and what its files said when read.
struct Workspace;
using WorkspacePtr = std::shared_ptr<Workspace>;

// A workspace of no drive: nothing loaded.
[[nodiscard]] WorkspacePtr emptyWorkspace();
// A workspace of its own with the same drive, lists and selections: what an
// operation changes in the copy leaves the original as it was (work off the
// window's thread that may stop halfway).
[[nodiscard]] WorkspacePtr copyWorkspace(const Workspace& ws);

// done of count tracks summarised; false cancels (the workspace is then empty).
using LoadProgress = std::function<bool(int done, int count)>;

struct LoadSettings {
  bool summaries = true;  // read every stored track's tags and stream
  LoadProgress progress;
  TagSettings tags = {};  // how the summaries read the tags
};

// Reads the drive into ws: the track list from \H2.PL, the catalogue from
// \ROOT.PL, the playlist files and labels, and the drive's identity. Nothing
// is written. An unreadable track index gives no rows and says why in
// unreadableReason().
void reloadWorkspace(Workspace& ws, const DriveRef& drive, const LoadSettings& settings = {});

// A command's workspace: the drive locked, then read (without track
// summaries); the lock is held until the workspace goes. The error says why
// when the drive cannot be locked or is not a player (unless the layout may be
// made); the drive log records the refusal.
struct HeldWorkspace {
  WorkspacePtr ws;  // null when refused
  Outcome outcome;
};
[[nodiscard]] HeldWorkspace lockAndLoad(const DriveRef& drive, Layout layout);
// Lets go of the lock lockAndLoad took: the files are then read and converted
// without it (a source may read slowly, or never), and the write takes it again.
void releaseHold(Workspace& ws);
// Every later read of a track of the workspace reads its tags so.
void readTagsAs(Workspace& ws, const TagSettings& tags);

[[nodiscard]] bool isLoaded(const Workspace& ws);
[[nodiscard]] DriveRef loadedDrive(const Workspace& ws);
// Why \H2.PL exists but cannot be read; while set, nothing is written.
[[nodiscard]] std::string unreadableReason(const Workspace& ws);
// What the user should know of the drive as it was read, in plain words; empty
// when nothing. Today: a root list naming more playlists than are loaded,
// which the next change to the playlists cuts.
[[nodiscard]] std::string loadNotice(const Workspace& ws);

// Something the user did is not on the drive yet: pending tracks, a changed
// track order, playlist entries not written.
[[nodiscard]] bool hasUnwrittenChanges(const Workspace& ws);
// The track list differs from the drive's: pending rows, or another order.
[[nodiscard]] bool tracksUnwritten(const Workspace& ws);
[[nodiscard]] bool hasPendingTracks(const Workspace& ws);

// The rows of one list, in order, with their selection.
[[nodiscard]] Rows listRows(const Workspace& ws, List list);
[[nodiscard]] std::size_t rowCount(const Workspace& ws, List list);
// The selection of one list, a flag per row (missing ones are not selected).
void setSelection(Workspace& ws, List list, const std::vector<bool>& selected);
// Selects the rows of the track list whose name on the player is one of names
// (case aside); the first name no row has, or nullopt when each has one.
[[nodiscard]] std::optional<std::string> selectTracksNamed(Workspace& ws,
                                                           const std::vector<std::string>& names);

// A playlist of the catalogue as the front ends show it.
struct PlaylistInfo {
  std::string name;                  // as its label holds it
  std::string file;                  // LISTnnn.PL
  std::vector<std::string> entries;  // the track names it lists, in order
};
[[nodiscard]] std::vector<PlaylistInfo> playlistsOf(const Workspace& ws);
[[nodiscard]] int playlistCount(const Workspace& ws);
// The catalogue row chosen (from 0), or -1; the view shows shownPlaylist.
[[nodiscard]] int chosenPlaylist(const Workspace& ws);
void choosePlaylist(Workspace& ws, int row);
[[nodiscard]] int shownPlaylist(const Workspace& ws);
// The most playlists a drive holds.
[[nodiscard]] int maxPlaylists();

// The drive the workspace was read from, as an export expects it.
[[nodiscard]] DriveIdentity identityOf(const Workspace& ws);

// The drive's room: what the volume says, and what the track list needs.
[[nodiscard]] DiskSpace queryDiskSpace(const DriveRef& drive);
[[nodiscard]] Space spaceFor(const Workspace& ws, const DiskSpace& space);

}  // namespace ops
