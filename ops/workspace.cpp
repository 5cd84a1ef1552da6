// Reading a drive into a workspace.
#include "ops/levelling.h"
#include "ops/workspacestate.h"

#include "ops/parallelread.h"
#include "ops/writesession.h"
#include "platform/drivefolder.h"
#include "playlists/playlistview.h"
#include "tracks/trackinfo.h"

namespace ops {

namespace {

// Builds the row of a track already on the player. Tags and stream are read only when summaries
// are asked for, but the status column always gets the stored marker.
tracks::TrackRow storedRow(const platform::DriveFolder& music, const std::string& name,
                           const LoadOptions& options) {
  tracks::TrackRow row;
  row.caption = name;
  if (options.summaries) tracks::ReadTrackInfo(row.sub, music, name, options.tags);
  row.sub[device::kStatus] = device::kStoredMarker;
  return row;
}

}  // namespace

// Pending rows are skipped, so the result lines up with a name list read from \H2.PL and can be
// compared with base.trackIndex.
std::vector<std::string> storedNames(const tracks::Rows& rows) {
  std::vector<std::string> names;
  for (const tracks::TrackRow& row : rows) {
    if (!row.pending()) names.push_back(row.caption);
  }
  return names;
}

// Empty unless the root list named playlists beyond those loaded. The total told is the loaded
// count plus the unshown ones: with 3 unshown, it is count() + 3, and the three file names follow,
// joined by ", ".
std::string loadNotice(const Workspace& ws) {
  const std::vector<std::string>& unshown = ws.catalogue.unshown;
  if (unshown.empty()) return {};
  std::string files;
  for (const std::string& file : unshown) files += (files.empty() ? "" : ", ") + file;
  const std::string most = std::to_string(playlists::MaxPlaylists);
  return "ROOT.PL names " + std::to_string(ws.catalogue.count() + unshown.size()) +
         " playlists; only the first " + most + " are loaded, and the next change to the " +
         "playlists writes a root list without " + files + " (their files stay on the drive)";
}

// Checks the cheapest things first: a pending row, then the stored order against the index as
// read, then each playlist. The shown playlist is folded into a copy of the catalogue so edits in
// the view count, and a slot whose file is not among the files read counts as changed.
bool hasUnwrittenChanges(const Workspace& ws) {
  if (!ws.loaded()) return false;
  for (const tracks::TrackRow& row : ws.tracks) {
    if (row.pending()) return true;
  }
  if (storedNames(ws.tracks) != ws.base.trackIndex) return true;
  playlists::Catalogue cat = ws.catalogue;
  playlists::takeViewIntoSlot(cat, ws.view);
  for (int slot = 0; slot < cat.count(); ++slot) {
    const auto& entries = cat.PlaylistEntries[static_cast<std::size_t>(slot)];
    const auto it = ws.base.playlists.find(
        playlists::fileNameOf(cat.PlaylistPath[static_cast<std::size_t>(slot)]));
    if (it == ws.base.playlists.end() || it->second != entries) return true;
  }
  return false;
}

// An invalid drive gives a workspace with only the drive set, so loaded() stays false. An
// unreadable \H2.PL still yields its (empty) names and records why.
Workspace loadWorkspace(const platform::Drive& drive, const LoadOptions& options) {
  Workspace ws;
  ws.drive = drive;
  if (!drive.valid()) return ws;
  ws.identity = identifyDrive(drive.root());
  ws.tags = options.tags;
  const IndexRead index = readIndex(drive, device::kTrackIndexPath, device::IndexKind::TrackIndex);
  if (index.exists && !index.readable) ws.unreadable = unreadableIndexMessage("H2.PL", index);
  ws.base.trackIndex = index.names;
  const int count = static_cast<int>(index.names.size());
  ws.tracks.resize(index.names.size());
  // Listed once: the tracks and every playlist's entries are found in it.
  const platform::DriveFolder music(drive, "\\MUSIC");
  // Rows keep the index's order whatever order the reads finish in.
  const bool finished = forEachInParallel(
      index.names.size(),
      [&](std::size_t i) { ws.tracks[i] = storedRow(music, index.names[i], options); },
      options.progress);
  // A cancelled read returns a fresh workspace with only the drive, so nothing half-read is kept.
  if (!finished) {
    Workspace cancelled;
    cancelled.drive = drive;
    return cancelled;
  }
  const IndexRead root = readIndex(drive, device::kRootListPath, device::IndexKind::RootList);
  // The reason for \H2.PL is kept first; the root list's reason only fills an empty one.
  if (root.exists && !root.readable && ws.unreadable.empty())
    ws.unreadable = unreadableIndexMessage("ROOT.PL", root);
  ws.base.rootList = root.names;
  playlists::loadCatalogue(ws.catalogue, drive, root.names, &ws.base.playlists, music);
  if (options.summaries) ws.levelled = levelledTracks(drive);
  // A last call tells count of count once the catalogue and gains are read; its result is ignored,
  // since nothing is left to cancel.
  if (options.progress) (void)options.progress(count, count);
  return ws;
}

// An unreadable index refuses before any lock is taken. A held lock is reused only while check()
// finds the same drive; otherwise a new session must match the identity this workspace read, so
// another drive at the same folder is refused.
std::shared_ptr<WriteSession> lockFor(const Workspace& ws, bool init, std::string& why) {
  if (!ws.unreadable.empty()) {
    why = ws.unreadable;
    return nullptr;
  }
  if (ws.held) {
    why = ws.held->check();
    return why.empty() ? ws.held : nullptr;
  }
  WriteSession::Options options;
  options.expected = ws.identity;
  options.init = init;
  auto session = WriteSession::open(ws.drive, options, why);
  if (!session) return nullptr;
  return std::make_shared<WriteSession>(std::move(*session));
}

// Read from the drive now, not from base. A missing file gives an empty list, not nullopt.
std::optional<std::vector<std::string>> currentTrackIndex(const Workspace& ws, std::string& why) {
  IndexRead index = readIndex(ws.drive, device::kTrackIndexPath, device::IndexKind::TrackIndex);
  if (index.exists && !index.readable) {
    why = unreadableIndexMessage("H2.PL", index);
    return std::nullopt;
  }
  return std::move(index.names);
}

// The lock comes before the read, so what the command reads cannot change before it writes. The
// session's identity replaces the one loadWorkspace found, so lockFor's check compares with the
// drive as locked.
std::optional<Workspace> lockAndRead(const platform::Drive& drive, bool init, std::string& why) {
  WriteSession::Options options;
  options.init = init;
  auto session = WriteSession::open(drive, options, why);
  if (!session) return std::nullopt;
  LoadOptions bare;
  bare.summaries = false;  // a command needs the names, not the tags
  Workspace ws = loadWorkspace(drive, bare);
  ws.identity = session->identity();
  ws.held = std::make_shared<WriteSession>(std::move(*session));
  return ws;
}

}  // namespace ops
