// Sync: the sources read and matched with the player, the plan, and its carrying out.
#include "ops/sync.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "device/indexfile.h"
#include "device/labelfile.h"
#include "device/subitems.h"
#include "ops/drivelog.h"
#include "ops/importops.h"
#include "ops/levelling.h"
#include "ops/overlappedwrite.h"
#include "ops/pendingconversion.h"
#include "ops/playlistops.h"
#include "ops/syncmemory.h"
#include "ops/trackops.h"
#include "ops/workspacestate.h"
#include "ops/writesession.h"
#include "platform/asciifold.h"
#include "platform/diskspace.h"
#include "platform/mountinfo.h"
#include "playlists/catalogue.h"
#include "playlists/playlistname.h"
#include "playlists/playlistview.h"
#include "tracks/capacity.h"
#include "tracks/hostplaylist.h"
#include "tracks/rowlist.h"
#include "tracks/rowsort.h"
#include "tracks/trackinfo.h"
#include "tracks/trackreplace.h"

namespace fs = std::filesystem;

namespace ops {

namespace {

// Passed to volumeLabel with the mount's device to obtain the UUID that playerKey builds its key
// from.
constexpr char kByUuid[] = "/dev/disk/by-uuid";
// The operation name under which the drive log records a refused sync.
constexpr char kSyncOperation[] = "sync";

// A source file as collected. classify compares its size and mtime with what the memory recorded.
struct SourceFile {
  std::string path;
  std::int64_t size = 0;
  std::int64_t mtime = 0;
};

struct ListSource {
  std::string path;
  std::string name;                  // the playlist's name
  std::vector<std::string> entries;  // source paths in the list's order, files that are here
};

struct Sources {
  std::vector<SourceFile> files;  // each once, in the sources' order
  std::vector<ListSource> lists;
};

}  // namespace

// The plan with what carrying it out needs beside what it tells.
struct SyncWork {
  // What planSync shows. The remaining fields are what applySync needs to carry that plan out.
  SyncPlan plan;
  // The playerKey under which the memory files this drive's tracks and lists.
  std::string player;
  Sources sources;
  std::map<std::string, std::string> onPlayer;  // source path -> stored track name
  // Filled for a source whose audio matches another source of this sync rather than a stored
  // track; playlists then use that source's track.
  std::map<std::string, std::string> alias;     // source path -> the source of the same audio
  // Emptied of rows that do not fit when planSpace runs with fill.
  tracks::Rows adds;                            // pending rows, in the order to write
  std::vector<std::pair<std::string, tracks::TrackRow>> replaces;  // name, fresh row
  std::map<std::string, SyncedTrack> remembered;                   // by source path
  // Remembered tracks whose file changed since: a replace killed after its
  // copy took the name, or the user's own file under the number.
  std::map<std::string, SyncedTrack> unconfirmed;  // by source path
  std::vector<std::string> readopt;                // of those, sources the track's audio still is
  std::map<std::string, SyncedList> lists;         // by list path, as remembered
};

namespace {

using Work = SyncWork;

// nullopt when stampOf gives no stamp; collect then leaves the path out of the sources.
std::optional<SourceFile> statFile(const std::string& path) {
  const auto stamp = stampOf(path);
  if (!stamp) return std::nullopt;
  return SourceFile{path, stamp->size, stamp->mtime};
}

// A track the memory says sync wrote is still that track: the user may have
// deleted it and another taken its number.
bool stillWritten(const platform::Drive& drive, const SyncedTrack& track) {
  const auto file = trackStamp(drive, track.name);
  // A missing track file fails, and so does one whose size or mtime differs from the values
  // recorded when sync wrote it.
  return file && file->size == track.trackSize && file->mtime == track.trackMtime;
}

std::string fullPath(const fs::path& path) {
  std::error_code ec;
  // If absolute fails, the path is only normalised as given, so a relative path may stay relative.
  const fs::path full = fs::absolute(path, ec);
  return (ec ? path : full).lexically_normal().string();
}

Sources collect(const SyncOptions& options, SyncPlan& plan) {
  Sources sources;
  std::set<std::string> seen;
  const auto take = [&](const std::string& path) {
    // Each path is taken once, and the first source to name it fixes its place in the order. A
    // path whose stat fails is still marked as seen.
    if (!seen.insert(path).second) return;
    if (auto file = statFile(path)) sources.files.push_back(std::move(*file));
  };
  const platform::DriveTable table = toDriveTable(options.drives);
  for (const fs::path& given : options.sources) {
    const std::string source = fullPath(given);
    std::error_code ec;
    if (fs::is_directory(source, ec)) {
      for (const std::string& file : tracks::audioFilesIn(source)) take(file);
    } else if (isImportableList(source)) {
      std::string why;
      const auto list = tracks::readHostPlaylist(source, table, &why);
      if (!list) {
        // A list that cannot be read is refused whole, and none of its entries is taken.
        plan.refused.push_back({source, "the list cannot be read: " + why});
        continue;
      }
      // A list that carries no name of its own is named from its path by importName.
      ListSource mirrored{source, list->name.empty() ? importName(source) : list->name, {}};
      for (const tracks::HostListEntry& entry : list->entries) {
        // Entries absent here are reported missing and left out of the mirror, so the playlist
        // holds only files that exist.
        if (!entry.exists) {
          plan.missing.push_back({entry.path, "not on this computer"});
          continue;
        }
        mirrored.entries.push_back(entry.path);
        take(entry.path);
      }
      for (const tracks::HostListSkip& skip : list->skipped)
        plan.missing.push_back({skip.text, skip.reason});
      sources.lists.push_back(std::move(mirrored));
    } else if (fs::is_regular_file(source, ec)) {
      take(source);
    } else {
      // Neither a folder, an importable list nor a regular file, such as a missing path: refused.
      plan.refused.push_back({source, "no folder or list of this computer"});
    }
  }
  return sources;
}

// What a converted track was made with; a copied one's is empty unless levelled.
std::string settingsText(const ConvertSettings& convert, bool converted = true) {
  // VBR quality 2 gives "vbr 2", and "vbr 2 level <name>" when levelled. An unconverted copy gives
  // "copy level <name>" when levelled and an empty text otherwise.
  std::string text;
  if (converted)
    text = convert.cbr ? "cbr " + std::to_string(convert.bitrate)
                       : "vbr " + std::to_string(convert.quality);
  if (convert.loudness != Loudness::Off)
    text +=
        (text.empty() ? "copy level " : " level ") + std::string(loudnessName(convert.loudness));
  return text;
}

std::int64_t rowBytes(const tracks::TrackRow& row) {
  // The file-size column as decimal text; strtoll gives 0 for an empty or non-numeric field.
  return std::strtoll(row.sub[device::kFileSize].c_str(), nullptr, 10);
}

std::set<std::string> storedNames(const Workspace& ws) {
  const std::vector<std::string> names = ops::storedNames(ws.tracks);
  return {names.begin(), names.end()};
}

// Reads the files as an add would, into pending rows of a scratch copy of the
// workspace; dedupe leaves out a recording the player (or an earlier file) holds.
AddReport readRows(const Workspace& ws, const std::vector<std::string>& paths,
                   const SyncOptions& options, bool dedupe, tracks::Rows& rows) {
  rows.clear();
  // Nothing to read: the player's own tracks are not read either.
  if (paths.empty()) return {};
  // The add runs on a copy, so ws gains no rows; held is cleared on the copy only.
  Workspace scratch = ws;
  scratch.held = nullptr;
  const std::size_t before = scratch.tracks.size();
  AddOptions add;
  add.tags = options.tags;
  // With dedupe on, addFiles reports a recording already present as AlreadyThere instead of adding
  // a row.
  add.copyDuplicates = !dedupe;
  add.convert = options.convert;
  add.drives = options.drives;
  AddReport report = addFiles(scratch, paths, add);
  // Only the rows appended after the copy's existing ones. Callers pair the i-th Added outcome
  // with rows[i], so the add must append one row per Added outcome, in order.
  rows.assign(scratch.tracks.begin() + static_cast<std::ptrdiff_t>(before), scratch.tracks.end());
  return report;
}

// Sources the memory knows, unchanged, are on the player without a read; the
// changed ones replace their track; the rest are matched by their audio.
void classify(Workspace& ws, const SyncOptions& options, Work& work) {
  const std::set<std::string> stored = storedNames(ws);
  std::vector<std::string> changed;
  std::vector<std::string> unknown;
  for (const SourceFile& file : work.sources.files) {
    const auto known = work.remembered.find(file.path);
    // A remembered source whose track name is no longer stored counts as unknown and is matched by
    // its audio.
    if (known == work.remembered.end() || !stored.contains(known->second.name)) {
      unknown.push_back(file.path);
      continue;
    }
    const SyncedTrack& track = known->second;
    // Only tracks recorded with vbr or cbr were converted. Recomputing the text for the same flag
    // shows whether reconvert finds one stale: recorded "vbr 2" against quality 4 gives "vbr 4",
    // so the track is stale.
    const bool converted = track.settings.starts_with("vbr") || track.settings.starts_with("cbr");
    const bool stale =
        options.reconvert && track.settings != settingsText(options.convert, converted);
    // Unchanged size and mtime, and under reconvert unchanged settings: the track is reused
    // without reading the source.
    if (track.size == file.size && track.mtime == file.mtime && !stale) {
      work.onPlayer[file.path] = track.name;
      ++work.plan.reused;
    } else {
      changed.push_back(file.path);
    }
  }
  tracks::Rows rows;
  // Changed sources are read without dedupe, so each one yields a row even if its audio matches a
  // stored track, including its own.
  const AddReport fresh = readRows(ws, changed, options, false, rows);
  std::size_t next = 0;
  for (const AddOutcome& outcome : fresh.outcomes) {
    if (outcome.kind != AddOutcome::Kind::Added) continue;
    // Every changed path was found in remembered, so operator[] adds no entry here.
    const std::string& name = work.remembered[outcome.path].name;
    work.onPlayer[outcome.path] = name;  // the same track, afresh
    // next advances only on Added outcomes, keeping it in step with the rows readRows returned.
    work.replaces.emplace_back(name, rows[next++]);
  }
  work.plan.refused.insert(work.plan.refused.end(), fresh.refused.begin(), fresh.refused.end());

  // Unknown sources are read with dedupe, so a recording already on the player or earlier in this
  // batch is not added again.
  const AddReport matched = readRows(ws, unknown, options, true, rows);
  next = 0;
  for (const AddOutcome& outcome : matched.outcomes) {
    if (outcome.kind == AddOutcome::Kind::Added) {
      work.adds.push_back(rows[next++]);
    } else if (outcome.kind == AddOutcome::Kind::AlreadyThere && outcome.onPlayer) {
      work.onPlayer[outcome.path] = outcome.match;
      ++work.plan.reused;
      const auto was = work.unconfirmed.find(outcome.path);
      if (was != work.unconfirmed.end() && was->second.name == outcome.match)
        work.readopt.push_back(outcome.path);
    } else if (outcome.kind == AddOutcome::Kind::AlreadyThere) {
      // Same audio as another source of this sync; trackOf follows this alias when building
      // playlists.
      work.alias[outcome.path] = outcome.match;
    } else if (outcome.kind == AddOutcome::Kind::NoFile) {
      work.plan.missing.push_back({outcome.path, "not on this computer"});
    }
  }
  work.plan.refused.insert(work.plan.refused.end(), matched.refused.begin(), matched.refused.end());
}

// The player plays in index order: new tracks go by folder (in the sources'
// order), then track number (or the number their name starts with), then name.
void albumOrder(tracks::Rows& adds) {
  std::map<std::string, std::size_t> folderRank;
  for (const tracks::TrackRow& row : adds)
    folderRank.emplace(fs::path(row.caption).parent_path().string(), folderRank.size());
  // The tag's track number, else the one a file name starts with ("02 - Song.flac").
  const auto number = [](const tracks::TrackRow& row) {
    const long tagged = std::strtol(row.sub[device::kTrackNumber].c_str(), nullptr, 10);
    if (tagged > 0) return tagged;
    // strtol reads the number the file name starts with: "02 - Song.flac" gives 2, and a name with
    // no leading number gives 0, which sorts first.
    return std::strtol(fs::path(row.caption).filename().c_str(), nullptr, 10);
  };
  std::stable_sort(adds.begin(), adds.end(),
                   [&](const tracks::TrackRow& a, const tracks::TrackRow& b) {
                     const fs::path pa(a.caption);
                     const fs::path pb(b.caption);
                     const std::size_t fa = folderRank[pa.parent_path().string()];
                     const std::size_t fb = folderRank[pb.parent_path().string()];
                     if (fa != fb) return fa < fb;
                     if (number(a) != number(b)) return number(a) < number(b);
                     // Rows tied on folder and number fall back to file-name order.
                     return pa.filename() < pb.filename();
                   });
}

void planRemovals(const Workspace& ws, const SyncOptions& options, Work& work) {
  std::set<std::string> wanted;
  for (const auto& [source, name] : work.onPlayer) wanted.insert(name);
  for (const auto& [name, row] : work.replaces) wanted.insert(name);
  std::set<std::string> managed;
  for (const auto& [source, track] : work.remembered) managed.insert(track.name);
  for (const std::string& source : work.readopt) managed.insert(work.unconfirmed[source].name);
  for (const tracks::TrackRow& row : ws.tracks) {
    // Pending rows, and tracks some source still wants or replaces, are never considered for
    // removal.
    if (row.pending() || wanted.contains(row.caption)) continue;
    // A track sync did not write (neither remembered nor readopted) is only listed as kept, never
    // removed.
    if (!managed.contains(row.caption)) {
      work.plan.kept.push_back(row.caption);
    } else if (options.removeUnwanted) {
      const auto file = trackStamp(ws.drive, row.caption);
      // The size comes from the track file's stamp, else from the row's size column; planSpace
      // counts it as freed room.
      work.plan.remove.push_back({{}, row.caption, file ? file->size : rowBytes(row), false});
    }
  }
}

// The catalogue slot sync remembers mirroring the list to, while it still
// bears the name sync gave it; -1 when none.
int rememberedSlot(const Workspace& ws, const Work& work, const std::string& list) {
  const playlists::Catalogue& cat = ws.catalogue;
  if (const auto it = work.lists.find(list); it != work.lists.end()) {
    // The file name must match ignoring ASCII case, and the displayed name must match exactly when
    // one was remembered, so a playlist the user renamed no longer matches.
    for (int slot = 0; slot < cat.count(); ++slot) {
      const auto at = static_cast<std::size_t>(slot);
      if (platform::equalsIgnoringAsciiCase(playlists::fileNameOf(cat.PlaylistPath[at]),
                                            it->second.file) &&
          (it->second.name.empty() || platform::cp932ToUtf8(cat.names[at]) == it->second.name))
        return slot;
    }
  }
  return -1;
}

// The catalogue slot the list is mirrored to: the one remembered, else one of
// the list's name, as stored now or as classic mode stored it ("?" for what
// the code page lacks), so a drive synced before keeps its playlist.
int slotOf(const Workspace& ws, const Work& work, const ListSource& list, const TagSettings& tags) {
  if (const int slot = rememberedSlot(ws, work, list.path); slot >= 0) return slot;
  if (list.name.empty()) return -1;
  // Two spellings are tried: the one the current tag settings would store, then the non-Unicode
  // one, so a playlist stored in classic mode is still found.
  const std::string stored = playlistNameFor(list.name, tags).stored;
  const std::string classic = playlistNameFor(list.name, {false, tags.codePage}).stored;
  const playlists::Catalogue& cat = ws.catalogue;
  for (const std::string& name : {stored, classic}) {
    for (int slot = 0; slot < cat.count(); ++slot) {
      // The first slot bearing that name wins.
      if (cat.names[static_cast<std::size_t>(slot)] == name) return slot;
    }
  }
  return -1;
}

// The track a source stands for on the player once the sync is done; empty when new.
std::string trackOf(const Work& work, const std::string& source) {
  const auto alias = work.alias.find(source);
  // An aliased source stands for the track of the source it duplicates.
  const std::string& path = alias != work.alias.end() ? alias->second : source;
  const auto it = work.onPlayer.find(path);
  return it != work.onPlayer.end() ? it->second : std::string();
}

void planPlaylists(const Workspace& ws, const SyncOptions& options, Work& work) {
  std::set<std::string> given;
  for (const ListSource& list : work.sources.lists) {
    given.insert(list.path);
    PlannedPlaylist planned;
    planned.list = list.path;
    // Capped at kMaxIndexRows, as mirrorLists caps the view it writes.
    planned.entries = static_cast<int>(
        std::min(list.entries.size(), static_cast<std::size_t>(device::kMaxIndexRows)));
    const int slot = slotOf(ws, work, list, options.tags);
    // The name as the player will show it, which the plan shows before it is stored.
    if (slot < 0) {
      planned.action = PlannedPlaylist::Action::Create;
      planned.name = platform::cp932ToUtf8(playlistNameFor(list.name, options.tags).stored);
    } else {
      const auto at = static_cast<std::size_t>(slot);
      planned.name = platform::cp932ToUtf8(ws.catalogue.names[at]);
      planned.file = playlists::fileNameOf(ws.catalogue.PlaylistPath[at]);
      std::vector<std::string> names;
      // A source still to be written gives an empty name, so a list gaining new tracks plans as
      // Update.
      for (const std::string& entry : list.entries) names.push_back(trackOf(work, entry));
      // Trimmed to the capped count, so the comparison matches what mirrorLists would write.
      names.resize(static_cast<std::size_t>(planned.entries));
      planned.action = names == ws.catalogue.PlaylistEntries[at] ? PlannedPlaylist::Action::Keep
                                                                 : PlannedPlaylist::Action::Update;
    }
    work.plan.playlists.push_back(std::move(planned));
  }
  if (!options.removeUnwanted) return;
  // A list sync mirrored that is gone from this computer takes its playlist with it.
  for (const auto& [list, remembered] : work.lists) {
    std::error_code ec;
    // Only a remembered list that was not given this time and no longer exists loses its playlist.
    if (given.contains(list) || fs::exists(list, ec)) continue;
    const int slot = rememberedSlot(ws, work, list);
    if (slot < 0) continue;
    work.plan.playlists.push_back(
        {PlannedPlaylist::Action::Remove, list,
         platform::cp932ToUtf8(ws.catalogue.names[static_cast<std::size_t>(slot)]), remembered.file,
         0});
  }
}

// Whether it fits, as the write will judge it: in the drive's blocks, each new
// track with its label, and the room the write keeps for the track index.
void planSpace(const Workspace& ws, const SyncOptions& options, Work& work) {
  SyncPlan& plan = work.plan;
  const platform::DiskSpace space = platform::queryDiskSpace(ws.drive.root());
  std::set<std::string> removed;
  for (const PlannedTrack& gone : plan.remove) removed.insert(gone.name);
  std::vector<std::string> names;
  for (const std::string& name : storedNames(ws))
    if (!removed.contains(name)) names.push_back(name);
  // The index size is estimated on the names left after removals, plus one placeholder name per
  // add.
  names.resize(names.size() + work.adds.size(), "TRACK000.MP3");
  const tracks::RoomBudget budget(
      space, static_cast<std::int64_t>(device::encodeTrackIndex(names).size()));
  // One label record's cost, charged again for each track added, replaced or removed.
  const std::int64_t label = budget.roomFor(static_cast<std::int64_t>(device::kLabelRecordSize));
  const bool known = budget.left() >= 0;  // a drive that does not tell its size refuses nothing
  std::int64_t room = budget.left();
  for (const PlannedTrack& gone : plan.remove) {
    plan.bytesOut += gone.bytes;
    // A removed track frees its file's room and its label's.
    if (known) room += budget.roomFor(gone.bytes) + label;
  }
  for (const auto& [name, row] : work.replaces) {
    plan.replace.push_back({row.caption, name, rowBytes(row), row.convert});
    plan.bytesIn += rowBytes(row);
    // The old file goes only once the new one is there.
    if (known) room -= budget.roomFor(rowBytes(row)) + label;
  }
  tracks::Rows taken;
  for (tracks::TrackRow& row : work.adds) {
    const std::int64_t need = budget.roomFor(rowBytes(row)) + label;
    // With fill, an add that no longer fits is left out while later, smaller ones may still fit.
    // Without fill every add is taken and room may go negative.
    if (known && need > room && options.fill) {
      plan.leftOut.push_back(row.caption);
      continue;
    }
    if (known) room -= need;
    plan.add.push_back({row.caption, {}, rowBytes(row), row.convert});
    plan.bytesIn += rowBytes(row);
    taken.push_back(std::move(row));
  }
  work.adds = std::move(taken);
  // budget.left() minus room is what the plan consumes; free space is -1 when the drive gives no
  // size.
  plan.freeAfter = known ? space.free - (budget.left() - room) : -1;
  if (known && room < 0) {
    // A room of -5000 gives shortBy 5000 and an error that stops applySync.
    plan.shortBy = -room;
    plan.error = "the player lacks " + std::to_string(-room) +
                 " bytes for this sync (give --fill to add what fits)";
  }
}

Work plan(Workspace& ws, const SyncOptions& options) {
  Work work;
  work.player = playerKey(toDriveRef(ws.drive));
  // The same memory file applySync opens, so what this plan reads is what the apply updates.
  SyncMemory memory(options.memory.empty() ? SyncMemory::defaultFile() : options.memory);
  for (SyncedTrack& track : memory.tracksOf(work.player)) {
    // Tracks whose file still matches the record go to remembered; the rest go to unconfirmed,
    // where classify may readopt them.
    auto& known = stillWritten(ws.drive, track) ? work.remembered : work.unconfirmed;
    known[track.source] = std::move(track);
  }
  work.lists = memory.listsOf(work.player);
  work.sources = collect(options, work.plan);
  // Sources are collected first, so a plan stopped by an unreadable drive still lists what was
  // refused or missing.
  if (!ws.unreadable.empty()) {
    work.plan.error = ws.unreadable;
    return work;
  }
  // Order matters: classify fills onPlayer, replaces and adds, which the later steps read, and
  // planSpace trims adds last.
  classify(ws, options, work);
  albumOrder(work.adds);
  planRemovals(ws, options, work);
  planPlaylists(ws, options, work);
  planSpace(ws, options, work);
  return work;
}

// What the memory keeps of a source written to the player.
SyncedTrack syncedTrack(const platform::Drive& drive, const std::string& name,
                        const std::string& source, const SyncOptions& options, bool converted) {
  SyncedTrack track;
  // If the track file cannot be stamped, trackSize and trackMtime stay 0, so stillWritten will
  // fail for it next time.
  if (const auto file = trackStamp(drive, name)) {
    track.trackSize = file->size;
    track.trackMtime = file->mtime;
  }
  track.name = name;
  track.source = source;
  if (const auto file = statFile(source)) {
    track.size = file->size;
    track.mtime = file->mtime;
  }
  track.settings = settingsText(options.convert, converted);
  return track;
}

// Tracks sync wrote whose file changed under a replace that finished later
// (or was its own copy all along) are remembered as they are now.
void readopt(const Workspace& ws, const Work& work, SyncMemory& memory) {
  for (const std::string& source : work.readopt) {
    const SyncedTrack& was = work.unconfirmed.at(source);
    // Default convert options with converted false give an empty settings text, so the recorded
    // text is restored on the next line.
    SyncedTrack now = syncedTrack(ws.drive, was.name, source, {}, false);
    now.settings = was.settings;
    (void)memory.rememberTrack(work.player, now);
  }
}

void removeUnwanted(Workspace& ws, Work& work, SyncMemory& memory, SyncReport& report) {
  for (const PlannedPlaylist& planned : work.plan.playlists) {
    if (planned.action != PlannedPlaylist::Action::Remove) continue;
    // The slot is found again by remembered file and name before the playlist is chosen and
    // deleted.
    const int slot = rememberedSlot(ws, work, planned.list);
    if (slot < 0) continue;
    choosePlaylist(ws, slot);
    const PlaylistResult gone = deletePlaylist(ws);
    if (!gone.ok()) {
      report.refused.push_back({planned.list, gone.error});
      continue;
    }
    (void)memory.forgetList(work.player, planned.list);
  }
  if (work.plan.remove.empty()) return;
  std::set<std::string> doomed;
  for (const PlannedTrack& gone : work.plan.remove) doomed.insert(gone.name);
  for (tracks::TrackRow& row : ws.tracks)
    row.selected = !row.pending() && doomed.contains(row.caption);
  const KillReport killed = killRows(ws, List::Tracks);
  report.removed = killed.removed;
  if (!killed.ok()) report.refused.push_back({"(removal)", killed.error});
  // Only names actually gone from the drive are forgotten; a partly failed kill keeps the memory
  // of the rest.
  const std::set<std::string> left = storedNames(ws);
  for (const std::string& name : doomed) {
    if (!left.contains(name)) (void)memory.forgetTrack(work.player, name);
  }
}

void replaceChanged(Workspace& ws, const SyncOptions& options, Work& work, SyncMemory& memory,
                    SyncReport& report) {
  if (work.replaces.empty()) return;
  tracks::Rows fresh;
  for (const auto& [name, row] : work.replaces) fresh.push_back(row);
  const Levels levels = levelsFor(fresh, options.convert.loudness, options.converting);
  // A cancelled level measurement skips conversion entirely; either cancel ends the replace step
  // with nothing written.
  const PendingConversion converted =
      levels.cancelled
          ? PendingConversion{}
          : convertPending(fresh, toConvertOptions(options.convert), options.converting, levels);
  report.warnings.insert(report.warnings.end(), converted.warnings.begin(),
                         converted.warnings.end());
  report.warnings.insert(report.warnings.end(), levels.unmeasured.begin(), levels.unmeasured.end());
  if (levels.cancelled || converted.cancelled) {
    report.cancelled = true;
    return;
  }
  const tracks::WriteOptions writeOptions = toWriteOptions(options.label, options.convert);
  // fresh[i] was built from replaces[i] in the same order, so the name and the row stay paired.
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    const std::string& name = work.replaces[i].first;
    tracks::TrackRow& row = fresh[i];
    fs::path file = row.caption;
    const auto mp3 = converted.sources.find(row.caption);
    // A converting row needs its converted MP3. A copied row may still have a levelled copy, which
    // then replaces the source file.
    if (row.convert) {
      if (mp3 == converted.sources.end()) {
        report.refused.push_back({row.caption, "it could not be converted"});
        continue;
      }
      file = mp3->second;
      takeWrittenFigures(row, file, ws.tags);
    } else if (mp3 != converted.sources.end()) {
      file = mp3->second;  // levelled
    }
    const auto stored = std::find_if(ws.tracks.begin(), ws.tracks.end(), [&name](const auto& r) {
      return !r.pending() && r.caption == name;
    });
    // A track no longer stored is skipped without a refusal.
    if (stored == ws.tracks.end()) continue;
    if (std::string why =
            tracks::replaceStoredTrack(ws.drive, *stored, file, row.sub, writeOptions);
        !why.empty()) {
      report.refused.push_back({row.caption, why});
      continue;
    }
    ++report.replaced;
    report.driveChanged = true;
    // The old gain is dropped; a new one is recorded only when this conversion levelled.
    ws.levelled.erase(name);
    if (const auto gain = converted.gains.find(row.caption); gain != converted.gains.end()) {
      rememberLevelled(ws.drive, name, gain->second);
      ws.levelled[name] = gain->second;
    }
    (void)memory.rememberTrack(work.player,
                               syncedTrack(ws.drive, name, row.caption, options, row.convert));
  }
}

void writeNew(Workspace& ws, const SyncOptions& options, Work& work, SyncMemory& memory,
              SyncReport& report) {
  if (work.adds.empty()) return;
  std::set<std::string> toConvert;
  // Adds become pending rows at the end of the track list; toConvert records which ones to
  // remember as converted.
  for (tracks::TrackRow& row : work.adds) {
    if (row.convert) toConvert.insert(row.caption);
    tracks::appendRow(ws.tracks, std::move(row));
  }
  const tracks::WriteOptions writeOptions = toWriteOptions(options.label, options.convert);
  // Each batch is remembered once the index names it: a sync killed later goes on from there.
  const BatchWritten remember = [&](const std::vector<WrittenTrack>& batch) {
    (void)memory.transaction([&] {
      bool all = true;
      for (const WrittenTrack& track : batch) {
        work.onPlayer[track.source] = track.name;
        const bool converted = toConvert.contains(track.source);
        // The call comes before && all, so every track is remembered even after one fails; all
        // reports whether each succeeded.
        all = memory.rememberTrack(work.player, syncedTrack(ws.drive, track.name, track.source,
                                                            options, converted)) &&
              all;
      }
      return all;
    });
  };
  const Levels levels = levelsFor(ws.tracks, options.convert.loudness, options.converting);
  report.warnings.insert(report.warnings.end(), levels.unmeasured.begin(), levels.unmeasured.end());
  if (levels.cancelled) {
    report.cancelled = true;
    // Cancelled before writing: the pending rows are removed so the list holds only stored tracks.
    std::erase_if(ws.tracks, [](const tracks::TrackRow& row) { return row.pending(); });
    return;
  }
  const TrackWriteReport written = writeWhileConverting(
      ws, writeOptions, levels, options.converting, options.progress, remember);
  report.warnings.insert(report.warnings.end(), written.warnings.begin(), written.warnings.end());
  report.written = written.written;
  report.cancelled = report.cancelled || written.cancelled;
  report.driveChanged = report.driveChanged || written.driveChanged;
  report.refused.insert(report.refused.end(), written.refused.begin(), written.refused.end());
  if (!written.error.empty()) report.error = written.error;
  // What was not written leaves the list: the next sync plans it again.
  std::erase_if(ws.tracks, [](const tracks::TrackRow& row) { return row.pending(); });
}

// Each list's playlist made or brought to the list's entries, then written.
void mirrorLists(Workspace& ws, const SyncOptions& options, Work& work, SyncMemory& memory,
                 SyncReport& report) {
  bool changed = false;
  for (std::size_t i = 0; i < work.sources.lists.size(); ++i) {
    const ListSource& list = work.sources.lists[i];
    int slot = slotOf(ws, work, list, options.tags);
    if (slot < 0) {
      const PlaylistResult made =
          createPlaylist(ws, playlistNameFor(list.name, options.tags).stored, options.label.font);
      if (!made.ok()) {
        report.refused.push_back({list.path, made.error});
        continue;
      }
      // A newly created playlist takes the last slot of the catalogue.
      slot = ws.catalogue.count() - 1;
      report.driveChanged = true;
    }
    const auto at = static_cast<std::size_t>(slot);
    const SyncedList mirror{playlists::fileNameOf(ws.catalogue.PlaylistPath[at]),
                            platform::cp932ToUtf8(ws.catalogue.names[at])};
    // Updating work.lists lets a later rememberedSlot or slotOf in this sync find the slot.
    work.lists[list.path] = mirror;
    (void)memory.rememberList(work.player, list.path, mirror);
    showPlaylist(ws, slot);
    choosePlaylist(ws, slot);
    // Stored rows by caption; pending rows never had their write finish, so they cannot be
    // entries.
    std::map<std::string, const tracks::TrackRow*> stored;
    for (const tracks::TrackRow& row : ws.tracks) {
      if (!row.pending()) stored.emplace(row.caption, &row);
    }
    tracks::Rows view;
    for (const std::string& entry : list.entries) {
      // An entry whose track is not stored, such as one left out by fill or refused, is skipped.
      const auto row = stored.find(trackOf(work, entry));
      if (row != stored.end() && view.size() < static_cast<std::size_t>(device::kMaxIndexRows))
        view.push_back(*row->second);
    }
    for (tracks::TrackRow& row : view) row.selected = false;
    // Once any list's view differs from the shown view in count or captions, changed stays true.
    changed = changed || view.size() != ws.view.size() ||
              !std::equal(view.begin(), view.end(), ws.view.begin(),
                          [](const auto& a, const auto& b) { return a.caption == b.caption; });
    ws.view = std::move(view);
  }
  // Every view already matched, so nothing is written.
  if (!changed) return;
  const PlaylistResult written = writePlaylists(ws);
  if (!written.ok()) report.refused.push_back({"(playlists)", written.error});
  report.driveChanged = report.driveChanged || written.driveChanged;
}

}  // namespace

bool SyncPlan::changesNothing() const {
  return add.empty() && replace.empty() && remove.empty() &&
         std::all_of(playlists.begin(), playlists.end(), [](const PlannedPlaylist& p) {
           return p.action == PlannedPlaylist::Action::Keep;
         });
}

std::string playerKey(const DriveRef& drive) {
  // A UUID key is used only when the drive's root is the mount point itself. A folder inside a
  // mount, or a volume without a UUID, is keyed by its full path.
  if (const auto holder = platform::liveMountHolding(drive.root)) {
    std::error_code ec;
    const bool atRoot = fs::equivalent(holder->point, drive.root, ec);
    const std::string uuid = platform::volumeLabel(holder->source, kByUuid);
    if (atRoot && !uuid.empty()) return "uuid:" + uuid;
  }
  return "root:" + fullPath(drive.root);
}

SyncPlan planSync(Workspace& ws, const SyncOptions& options) {
  // The work rides along in the shown plan, so applySync carries out exactly what was shown
  // without planning again.
  auto work = std::make_shared<SyncWork>(plan(ws, options));
  SyncPlan shown = work->plan;
  shown.work = std::move(work);
  return shown;
}

std::string SyncReport::message() const {
  std::string text;
  if (!error.empty()) text += "The sync stopped: " + error + ".\n";
  if (!refused.empty()) {
    text += "These were not synced:\n";
    for (const Refusal& r : refused) text += "  " + r.path + ": " + r.reason + "\n";
  }
  if (!warnings.empty()) {
    text += "These files were converted with faults and written all the same:\n";
    for (const std::string& warning : warnings) text += "  " + warning + "\n";
  }
  return text;
}

SyncReport applySync(Workspace& ws, const SyncOptions& options, const SyncPlan* planned) {
  SyncReport report;
  // The sync reads and writes the lists as the drive holds them.
  if (hasUnwrittenChanges(ws)) {
    report.error = kUnwritten;
    return report;
  }
  // Without a plan that carries its work, the plan is made now.
  Work work = planned != nullptr && planned->work ? *planned->work : plan(ws, options);
  report.plan = work.plan;
  if (!work.plan.ok()) {
    report.error = work.plan.error;
    DriveLog(ws.drive).recordRefusal(kSyncOperation, report.error);
    return report;
  }
  // Nothing to change and nothing to readopt: returns without taking the lock.
  if (work.plan.changesNothing() && work.readopt.empty()) return report;
  std::string why;
  auto lock = lockFor(ws, false, why);
  if (!lock) {
    report.error = why;
    DriveLog(ws.drive).recordRefusal(kSyncOperation, why);
    return report;
  }
  // The lock sits in ws.held for the steps below, and the earlier value is restored afterwards.
  const auto before = ws.held;
  ws.held = lock;
  SyncMemory memory(options.memory.empty() ? SyncMemory::defaultFile() : options.memory);
  // Removals run before replaces and adds, which use the room removals free. A cancel stops new
  // writes, and playlists are mirrored only after a write without error.
  readopt(ws, work, memory);
  removeUnwanted(ws, work, memory, report);
  replaceChanged(ws, options, work, memory, report);
  if (!report.cancelled) writeNew(ws, options, work, memory, report);
  if (!report.cancelled && report.error.empty()) mirrorLists(ws, options, work, memory, report);
  ws.held = before;
  DriveLog(ws.drive).record(report);
  return report;
}

}  // namespace ops
