// Playlist import: read the list, add and write its tracks, then the playlist, under one lock.
#include "ops/importops.h"
#include "ops/workspacestate.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "device/indexfile.h"
#include "ops/drivelog.h"
#include "ops/pendingconversion.h"
#include "ops/playlistops.h"
#include "ops/reporttext.h"
#include "ops/writesession.h"
#include "playlists/playlistview.h"
#include "tracks/hostplaylist.h"
#include "tracks/pending.h"

namespace ops {

namespace {

// The import's lock stays in the workspace for all its steps, so no other
// writer comes between the tracks and the playlist naming them.
class HeldLock {
 public:
  HeldLock(Workspace& ws, std::shared_ptr<WriteSession> lock) : ws_(ws), before_(ws.held) {
    ws_.held = std::move(lock);
  }
  ~HeldLock() { ws_.held = std::move(before_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  Workspace& ws_;
  std::shared_ptr<WriteSession> before_;
};

// What the list names: the files that are there (each once, in order), and the rest left out.
std::vector<std::string> filesToAdd(const tracks::HostPlaylist& list, ImportReport& report) {
  std::vector<std::string> files;
  std::set<std::string> seen;
  for (const tracks::HostListEntry& entry : list.entries) {
    if (!entry.exists) {
      report.missing.push_back({entry.path, {}});
    } else if (tracks::isM3uList(entry.path)) {
      // Its tracks would be written but named by no playlist.
      report.refused.push_back({entry.path, "a playlist, not a track"});
    } else if (seen.insert(entry.path).second) {
      files.push_back(entry.path);
    }
  }
  for (const tracks::HostListSkip& skip : list.skipped)
    report.missing.push_back({skip.text, skip.reason});
  return files;
}

// Why the import may not start; empty when it may.
std::string refusal(const Workspace& ws, const PlaylistName& name, const ImportOptions& options,
                    bool anyFile) {
  if (name.stored.empty()) return "the playlist name is empty";
  if (!name.storableAsIs() && !options.acceptFittedName)
    return "the playlist name cannot be stored as given: " + name.problem;
  if (ws.catalogue.count() >= playlists::MaxPlaylists)
    return "the drive holds " + std::to_string(playlists::MaxPlaylists) + " playlists already";
  if (!anyFile) return "none of the list's entries is a file on this computer";
  return {};
}

// The root list must be as read, or the new playlist could not be added after the tracks.
std::string rootListChanged(const Workspace& ws) {
  const IndexRead root = readIndex(ws.drive, device::kRootListPath, device::IndexKind::RootList);
  if (root.exists && !root.readable) return unreadableIndexMessage("ROOT.PL", root);
  return root.names == ws.base.rootList ? std::string() : kChanged;
}

// Rows the import added and did not write leave the list with it, so an
// import that stops leaves nothing half done in the lists.
class PendingRows {
 public:
  explicit PendingRows(Workspace& ws) : ws_(ws) {}
  ~PendingRows() {
    std::erase_if(ws_.tracks, [](const tracks::TrackRow& row) { return row.pending(); });
  }
  PendingRows(const PendingRows&) = delete;
  PendingRows& operator=(const PendingRows&) = delete;

 private:
  Workspace& ws_;
};

using StoredNames = std::map<std::string, std::string>;  // host path -> TRACKnnn.MP3

// The stored name each added file ended as. The rows added were the only
// pending ones and stay the last rows of the list through the write (which
// stores them in place and puts pending rows after the stored ones).
StoredNames writtenNames(const Workspace& ws, const AddReport& added) {
  StoredNames names;
  std::size_t at = ws.tracks.size() - static_cast<std::size_t>(added.added);
  for (const AddOutcome& outcome : added.outcomes) {
    if (outcome.kind != AddOutcome::Kind::Added) continue;
    const tracks::TrackRow& row = ws.tracks[at++];
    if (!row.pending()) names[outcome.path] = row.caption;
  }
  return names;
}

// Files matched to a recording: a stored track, or a file of this import.
void addMatches(const Workspace& ws, const AddReport& added, StoredNames& names,
                ImportReport& report) {
  std::set<std::string> stored;
  for (const tracks::TrackRow& row : ws.tracks) {
    if (!row.pending()) stored.insert(row.caption);
  }
  for (const AddOutcome& outcome : added.outcomes) {
    if (outcome.kind != AddOutcome::Kind::AlreadyThere) continue;
    if (const auto it = names.find(outcome.match); it != names.end()) {
      names[outcome.path] = it->second;
    } else if (stored.contains(outcome.match)) {
      names[outcome.path] = outcome.match;
      ++report.reused;
    }
  }
}

// A write that left tracks of the list behind makes no playlist: one lacking
// what the user asked for would pass unnoticed, while importing the list again
// reuses the tracks written now and copies only the rest. The rows not
// written leave the list, so the import leaves nothing half done in it.
bool writeComplete(Workspace& ws, const TrackWriteReport& write, ImportReport& report) {
  report.written = write.written;
  report.driveChanged = write.driveChanged;
  report.refused.insert(report.refused.end(), write.refused.begin(), write.refused.end());
  const bool complete = std::none_of(ws.tracks.begin(), ws.tracks.end(),
                                     [](const tracks::TrackRow& row) { return row.pending(); });
  if (complete) return true;
  std::erase_if(ws.tracks, [](const tracks::TrackRow& row) { return row.pending(); });
  report.cancelled = write.cancelled;
  if (!write.error.empty())
    report.error = "the write stopped: " + write.error;
  else if (write.nothingFits)
    report.error = "the drive is full: none of the list's new tracks fits";
  else if (write.noFreeNumber)
    report.error = "no track number is free: TRACK001 to TRACK999 all exist";
  else if (write.cancelled)
    report.error = "the import was cancelled";
  else
    report.error = "not every track of the list could be written";
  if (report.written > 0) {
    report.error += "; the " + std::to_string(report.written) +
                    " tracks written stay on the player, and importing the list again adds "
                    "only the rest";
  }
  return false;
}

// The new playlist shown and filled with the list's entries, in its order; an
// entry listed twice is there twice, one that was not stored is left out.
void fillView(Workspace& ws, const tracks::HostPlaylist& list, const StoredNames& names) {
  std::map<std::string, const tracks::TrackRow*> stored;
  for (const tracks::TrackRow& row : ws.tracks) {
    if (!row.pending()) stored.emplace(row.caption, &row);
  }
  showPlaylist(ws, ws.catalogue.count() - 1);
  for (const tracks::HostListEntry& entry : list.entries) {
    const auto name = names.find(entry.path);
    if (name == names.end()) continue;
    const auto row = stored.find(name->second);
    if (row == stored.end()) continue;
    tracks::Rows one{*row->second};
    one.front().selected = true;
    (void)playlists::dropRows(ws.view, one);
  }
}

}  // namespace

std::string ImportReport::message() const {
  std::string text =
      refusalList("These entries of the list are not on this computer and were left out:", missing);
  text += refusalList("These files were left out:", refused);
  if (dropped > 0) {
    text += "A playlist holds at most " + std::to_string(device::kMaxIndexRows) +
            " entries: the last " + std::to_string(dropped) + " of the list were left out.\n";
  }
  if (!warnings.empty()) {
    text += "These files were converted with faults and written all the same:\n";
    for (const std::string& warning : warnings) text += "  " + warning + "\n";
  }
  if (!error.empty()) text += (created ? "" : "No playlist was made: ") + error + ".\n";
  return text;
}

bool isImportableList(const std::filesystem::path& file) {
  return tracks::hostListFormatOf(file).has_value();
}

bool isPlaylistOnlyList(const std::filesystem::path& file) {
  const auto format = tracks::hostListFormatOf(file);
  return format && *format != tracks::HostListFormat::M3u;
}

std::string importName(const std::filesystem::path& list) { return list.stem().string(); }

namespace {

ImportReport importInto(Workspace& ws, const std::filesystem::path& list,
                        const ImportOptions& options) {
  const std::string& nameUtf8 = options.name;
  const platform::DriveTable table = toDriveTable(options.drives);
  const bool init = options.layout == Layout::MakeIfMissing;
  ImportReport report;
  if (hasUnwrittenChanges(ws)) {
    report.error = kUnwritten;
    return report;
  }
  std::string why;
  auto host = tracks::readHostPlaylist(list, table, &why);
  if (!host) {
    report.error = "the list " + list.filename().string() + " cannot be read: " + why;
    return report;
  }
  // The player reads no more of a playlist; the rest would be copied for nothing.
  constexpr auto kMostEntries = static_cast<std::size_t>(device::kMaxIndexRows);
  if (host->entries.size() > kMostEntries) {
    report.dropped = static_cast<int>(host->entries.size() - kMostEntries);
    host->entries.resize(kMostEntries);
  }
  const std::vector<std::string> files = filesToAdd(*host, report);
  const PlaylistName name = playlistNameFor(nameUtf8.empty() ? host->name : nameUtf8, options.tags);
  report.name = platform::cp932ToUtf8(name.stored);
  report.error = refusal(ws, name, options, !files.empty());
  if (!report.error.empty()) return report;

  // A drive the import would refuse is told before the sources are read.
  if (!lockFor(ws, false, why) && !(init && why == kNoLayout)) {
    report.error = why;
    return report;
  }
  // The sources are read and converted before the lock is taken: a source that
  // reads slowly, or minutes of converting, must not keep other writers out.
  const AddReport added =
      addFiles(ws, files, {options.tags, options.copyDuplicates, options.convert, options.drives});
  report.refused.insert(report.refused.end(), added.refused.begin(), added.refused.end());
  for (const AddOutcome& outcome : added.outcomes) {
    if (outcome.kind == AddOutcome::Kind::NoFile) report.missing.push_back({outcome.path, {}});
  }
  if (added.added + added.alreadyThere == 0) {
    report.error = "none of the list's files is a track";
    return report;
  }
  const PendingRows pending(ws);
  const tracks::WriteOptions writeOptions = toWriteOptions(options.label, options.convert);
  const Levels levels = levelsFor(ws.tracks, options.convert.loudness, options.converting);
  const PendingConversion converted =
      levels.cancelled
          ? PendingConversion{}
          : convertPending(ws.tracks, writeOptions.convert, options.converting, levels);
  report.warnings = converted.warnings;
  report.warnings.insert(report.warnings.end(), levels.unmeasured.begin(), levels.unmeasured.end());
  if (levels.cancelled || converted.cancelled) {
    report.cancelled = true;
    report.error = "the import was cancelled";
    return report;
  }

  auto lock = lockFor(ws, init, why);
  if (!lock) {
    report.error = why;
    return report;
  }
  const HeldLock held(ws, std::move(lock));
  report.error = rootListChanged(ws);
  if (!report.error.empty()) return report;
  if (added.added > 0 &&
      !writeComplete(ws, writeConvertedTracks(ws, writeOptions, converted, options.progress, init),
                     report))
    return report;
  StoredNames names = writtenNames(ws, added);
  addMatches(ws, added, names, report);

  const PlaylistResult created =
      createPlaylist(ws, name.stored, options.label.font, options.layout);
  if (!created.ok()) {
    report.error = created.error;
    return report;
  }
  report.created = true;
  report.driveChanged = true;
  report.playlist = ws.catalogue.count();
  fillView(ws, *host, names);
  report.entries = static_cast<int>(ws.view.size());
  if (const PlaylistResult filled = writePlaylists(ws); !filled.ok())
    report.error = "the playlist was made, but its entries could not be written: " + filled.error;
  return report;
}

}  // namespace

ImportReport importPlaylist(Workspace& ws, const std::filesystem::path& list,
                            const ImportOptions& options) {
  ImportReport report = importInto(ws, list, options);
  DriveLog(ws.drive).record(report);
  return report;
}

}  // namespace ops
