// The track list's operations on a drive, each under the drive's lock.
#include "ops/trackops.h"
#include "ops/workspacestate.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "convert/sourcedigest.h"
#include "device/indexfile.h"
#include "metadata/audiodigest.h"
#include "ops/conversion.h"
#include "ops/deleteintent.h"
#include "ops/drivelog.h"
#include "ops/levelling.h"
#include "ops/parallelread.h"
#include "ops/pendingconversion.h"
#include "ops/syncmemory.h"
#include "ops/writesession.h"
#include "platform/asciifold.h"
#include "platform/codepage.h"
#include "platform/fileops.h"
#include "tracks/pending.h"
#include "tracks/play.h"
#include "tracks/recordingindex.h"
#include "tracks/rowlist.h"
#include "tracks/rowsort.h"
#include "tracks/trackinfo.h"
#include "tracks/trackkill.h"

namespace fs = std::filesystem;

namespace ops {

namespace {

constexpr char kWriteOperation[] = "add/write";

tracks::TrackRow summarisedRow(const platform::Drive& drive, const std::string& name,
                               const metadata::TagOptions& tags) {
  tracks::TrackRow row;
  row.caption = name;
  if (platform::isPlainName(name)) {
    const auto path = drive.resolve(std::string("\\MUSIC\\") + name);
    if (path && platform::fileExists(*path)) tracks::ReadTrackInfo(row.sub, *path, tags, name);
  }
  row.sub[device::kStatus] = device::kStoredMarker;
  return row;
}

// Brings the stored rows in line with the index now on the drive. When the
// drive changed since it was read, the drive's order wins, known rows keep
// their columns and selection, and the pending rows follow; false when the
// workspace holds an unwritten order of its own too (nothing is changed).
bool mergeStored(Workspace& ws, const std::vector<std::string>& current) {
  if (current == ws.base.trackIndex) return true;
  if (storedNames(ws.tracks) != ws.base.trackIndex) return false;
  std::multimap<std::string, tracks::TrackRow> known;
  tracks::Rows pending;
  for (tracks::TrackRow& row : ws.tracks) {
    if (row.pending())
      pending.push_back(std::move(row));
    else
      known.emplace(row.caption, std::move(row));
  }
  tracks::Rows merged;
  for (const std::string& name : current) {
    const auto it = known.find(name);
    if (it != known.end()) {
      merged.push_back(std::move(it->second));
      known.erase(it);
    } else {
      merged.push_back(summarisedRow(ws.drive, name, ws.tags));
    }
  }
  for (tracks::TrackRow& row : pending) merged.push_back(std::move(row));
  tracks::renumber(merged);
  ws.tracks = std::move(merged);
  ws.base.trackIndex = current;
  return true;
}

// The lock, with the stored rows brought in line with \H2.PL as it is now.
std::shared_ptr<WriteSession> lockAndMerge(Workspace& ws, bool init, std::string& why) {
  auto lock = lockFor(ws, init, why);
  if (!lock) return nullptr;
  const auto current = currentTrackIndex(ws, why);
  if (!current) return nullptr;
  if (!mergeStored(ws, *current)) {
    why = kChanged;
    return nullptr;
  }
  return lock;
}

bool writeProtected(const fs::path& path) {
  std::error_code ec;
  const fs::perms perms = fs::status(path, ec).permissions();
  return ec || (perms & fs::perms::owner_write) == fs::perms::none;
}

// Takes the doomed names out of every playlist file that lists them; the
// reason of the first file that could not be rewritten, else empty.
std::string removeFromPlaylists(Workspace& ws, const std::set<std::string>& doomed, bool& changed) {
  const PlaylistsRewrite rewrite = removeFromPlaylistFiles(ws.drive, doomed);
  for (const auto& [file, kept] : rewrite.rewritten) {
    changed = true;
    for (auto& [name, entries] : ws.base.playlists) {
      if (platform::equalsIgnoringAsciiCase(name, file)) entries = kept;
    }
  }
  return rewrite.error;
}

void forgetInLists(Workspace& ws, const std::set<std::string>& doomed) {
  auto named = [&doomed](const tracks::TrackRow& row) {
    return doomed.contains(platform::lowerAscii(row.caption));
  };
  std::erase_if(ws.tracks,
                [&named](const tracks::TrackRow& r) { return !r.pending() && named(r); });
  std::erase_if(ws.view, named);
  for (int slot = 0; slot < ws.catalogue.count(); ++slot) {
    auto& entries = ws.catalogue.PlaylistEntries[static_cast<std::size_t>(slot)];
    entries = withoutNames(entries, doomed);
  }
}

// A command reads the stored names only; what a recording is needs their tags.
void summariseStoredRows(Workspace& ws) {
  std::vector<tracks::TrackRow*> bare;
  for (tracks::TrackRow& row : ws.tracks) {
    if (!row.pending() && row.sub[device::kFileSize].empty()) bare.push_back(&row);
  }
  (void)forEachInParallel(bare.size(), [&](std::size_t i) {
    bare[i]->sub = summarisedRow(ws.drive, bare[i]->caption, ws.tags).sub;
  });
}

bool isStoredName(const Workspace& ws, const std::string& caption) {
  return std::any_of(ws.tracks.begin(), ws.tracks.end(), [&caption](const tracks::TrackRow& row) {
    return !row.pending() && row.caption == caption;
  });
}

// What a row's audio is: a stored track's frames, a pending MP3's frames, or
// the stream of a file to be converted with the MP3 audio it became before.
tracks::AudioIdentity identify(const Workspace& ws, SyncMemory& memory,
                               const tracks::TrackRow& row) {
  tracks::AudioIdentity identity;
  if (!row.pending()) {
    const auto path = platform::isPlainName(row.caption)
                          ? ws.drive.resolve("\\MUSIC\\" + row.caption)
                          : std::nullopt;
    if (path) identity.mp3.push_back(metadata::audioDigestOfFile(*path));
  } else if (!row.convert) {
    identity.mp3.push_back(metadata::audioDigestOfFile(row.caption));
    // and the levelled copies it became
    for (std::string& levelled : memory.mp3sOf(identity.mp3.front()))
      identity.mp3.push_back(std::move(levelled));
  } else {
    identity.source = convert::sourceAudioDigest(row.caption);
    if (!identity.source.empty()) identity.mp3 = memory.mp3sOf(identity.source);
  }
  return identity;
}

// Each converted source that is now a stored track, remembered with the MP3
// it became, so that adding it again finds that track. A memory that cannot be
// written only costs that: the tracks are on the player.
void rememberConversions(const std::vector<std::pair<std::size_t, std::string>>& sources,
                         const tracks::Rows& rows, const ConversionDigests& digests) {
  SyncMemory memory;
  for (const auto& [index, source] : sources) {
    const auto digest = digests.find(source);
    if (rows[index].pending() || digest == digests.end()) continue;
    const auto& [from, to] = digest->second;
    if (!from.empty() && !to.empty() && !memory.rememberConversion(from, to)) return;
  }
}

// Records the delete on the drive, then takes the names out of the playlists
// and the index: a kill from here on leaves a delete the next write or
// check --repair finishes. The reason it stopped, else empty; once a list
// changed, report.unfinished is set too.
std::string deleteFromLists(Workspace& ws, const WriteSession& lock,
                            const std::set<std::string>& doomed,
                            const std::vector<std::string>& names, KillReport& report) {
  std::string why;
  if (!markForDelete(ws.drive, names, why)) return "the delete could not be recorded: " + why;
  makeRoomForDelete(ws.drive, names);
  bool changed = false;
  std::string problem = removeFromPlaylists(ws, doomed, changed);
  if (problem.empty()) problem = lock.check();
  const std::vector<std::string> index = withoutNames(storedNames(ws.tracks), doomed);
  if (problem.empty() && !device::writeTrackIndex(ws.drive, index))
    problem = "the track index H2.PL could not be written";
  if (problem.empty()) {
    ws.base.trackIndex = index;
    // The files go only once no list on the medium names them.
    if (!platform::syncFileSystem(ws.drive.root())) problem = "the drive could not be flushed";
    changed = true;
  }
  if (!problem.empty() && !changed && unmarkForDelete(ws.drive, names)) return problem;
  if (!problem.empty()) report.unfinished = problem;
  return problem;
}

}  // namespace

// A converted row shows the figures of the MP3 written (size, length, bit
// rate, sample rate), and its label is drawn from them; the texts stay the
// source's, which the MP3's tags may hold cut short, unless it had none.
void takeWrittenFigures(tracks::TrackRow& row, const fs::path& mp3,
                        const metadata::TagOptions& tags) {
  device::SubItems written;
  tracks::ReadTrackInfo(written, mp3, tags);
  if (written[device::kFileSize].empty()) return;  // not read: the estimate stays
  for (const int item :
       {device::kFileSize, device::kDuration, device::kBitRate, device::kSampleRate}) {
    const auto at = static_cast<std::size_t>(item);
    row.sub[at] = written[at];
    row.sub.unicode[at] = written.unicode[at];
  }
  for (const int item : {device::kTitle, device::kArtist, device::kAlbum, device::kTrackNumber,
                         device::kYear, device::kGenre, device::kComment}) {
    const auto at = static_cast<std::size_t>(item);
    if (!row.sub[at].empty() || written[at].empty()) continue;
    row.sub[at] = written[at];
    row.sub.unicode[at] = written.unicode[at];
  }
}

std::vector<std::string> AddReport::leftOut() const {
  std::vector<std::string> lines;
  for (const AddOutcome& outcome : outcomes) {
    if (outcome.kind != AddOutcome::Kind::AlreadyThere) continue;
    lines.push_back(outcome.onPlayer
                        ? "left out, already on the player as " +
                              platform::cp932ToUtf8(outcome.match) + ": " + outcome.path
                        : "left out, already in the list: " + outcome.path);
  }
  return lines;
}

std::string AddReport::refusals() const {
  if (refused.empty()) return {};
  std::string text = "These files were left out:\n";
  for (const Refusal& r : refused) text += "  " + r.path + ": " + r.reason + "\n";
  return text;
}

std::string AddReport::message() const {
  std::string text = refusals();
  for (const std::string& line : leftOut()) text += line + "\n";
  return text;
}

AddReport addFiles(Workspace& ws, const std::vector<std::string>& names,
                   const AddOptions& options) {
  AddReport report;
  const std::vector<std::string> paths =
      tracks::expandDroppedNames(names, toDriveTable(options.drives));
  const metadata::TagOptions tags = toTagOptions(options.tags);
  const convert::ConvertOptions convert = toConvertOptions(options.convert);
  std::vector<std::optional<tracks::TrackRow>> rows(paths.size());
  std::vector<std::string> why(paths.size());
  // Read side by side, added in the order given.
  (void)forEachInParallel(paths.size(), [&](std::size_t i) {
    rows[i] = tracks::readPendingTrack(paths[i], &why[i], tags, convert);
  });
  SyncMemory memory;
  tracks::RecordingIndex known(
      [&ws, &memory](const tracks::TrackRow& row) { return identify(ws, memory, row); });
  if (!options.copyDuplicates) {
    summariseStoredRows(ws);
    for (const tracks::TrackRow& row : ws.tracks) known.add(row);
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    AddOutcome& outcome = report.outcomes.emplace_back(AddOutcome{paths[i], {}, {}, false});
    std::optional<std::string> match;
    if (rows[i] && !options.copyDuplicates) match = known.findOrAdd(*rows[i]);
    if (match) {
      ++report.alreadyThere;
      outcome.kind = AddOutcome::Kind::AlreadyThere;
      outcome.onPlayer = isStoredName(ws, *match);
      outcome.match = std::move(*match);
    } else if (rows[i]) {
      tracks::appendRow(ws.tracks, std::move(*rows[i]));
      ++report.added;
      outcome.kind = AddOutcome::Kind::Added;
    } else if (!why[i].empty()) {
      report.refused.push_back({paths[i], why[i]});
      outcome.kind = AddOutcome::Kind::Refused;
    }
  }
  return report;
}

TrackWriteReport writeTracks(Workspace& ws, const WriteSettings& settings) {
  const tracks::WriteOptions options = toWriteOptions(settings.label, settings.convert);
  const bool init = settings.layout == Layout::MakeIfMissing;
  const ConvertProgress& converting = settings.converting;
  TrackWriteReport report;
  std::string why;
  const bool levelling = settings.convert.loudness != Loudness::Off;
  const bool toConvertAny = std::any_of(
      ws.tracks.begin(), ws.tracks.end(),
      [levelling](const tracks::TrackRow& r) { return r.pending() && (r.convert || levelling); });
  // A drive the write would refuse is told before minutes of converting, not
  // after; the layout init asks for waits for the write, so a cancel leaves none.
  if (toConvertAny && !lockAndMerge(ws, false, why) && !(init && why == kNoLayout)) {
    report.error = why;
    DriveLog(ws.drive).record(kWriteOperation, report);
    return report;
  }
  // Without the lock: another program must not wait minutes for the drive.
  const Levels levels = levelsFor(ws.tracks, settings.convert.loudness, converting);
  const PendingConversion converted =
      levels.cancelled ? PendingConversion{}
                       : convertPending(ws.tracks, options.convert, converting, levels);
  if (levels.cancelled || converted.cancelled) {
    report.cancelled = true;
    return report;
  }
  report =
      writeConvertedTracks(ws, options, converted, settings.progress, init, settings.batchWritten);
  report.warnings.insert(report.warnings.end(), levels.unmeasured.begin(), levels.unmeasured.end());
  DriveLog(ws.drive).record(kWriteOperation, report);
  return report;
}

TrackWriteReport writeConvertedTracks(Workspace& ws, const tracks::WriteOptions& options,
                                      const PendingConversion& converted,
                                      const WriteProgress& progress, bool init,
                                      const BatchWritten& batchWritten) {
  TrackWriteReport report;
  report.warnings = converted.warnings;
  std::string why;
  const auto lock = lockAndMerge(ws, init, why);
  if (!lock) {
    report.error = why;
    return report;
  }
  ws.identity = lock->identity();
  std::vector<std::pair<std::size_t, std::string>> toConvert;  // row, source
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < ws.tracks.size(); ++i) {
    tracks::TrackRow& row = ws.tracks[i];
    if (row.pending()) pending.push_back(i);
    const auto mp3 = converted.sources.find(row.caption);
    // A levelled MP3 is written from a copy too: it is remembered like a conversion.
    if (!row.pending() || (!row.convert && mp3 == converted.sources.end())) continue;
    toConvert.emplace_back(i, row.caption);
    if (row.convert && mp3 != converted.sources.end())
      takeWrittenFigures(row, mp3->second, ws.tags);
  }
  const tracks::BatchWritten told =
      [&batchWritten](const std::vector<tracks::WrittenTrack>& batch) {
        if (!batchWritten) return;
        std::vector<WrittenTrack> tracks;
        for (const tracks::WrittenTrack& track : batch)
          tracks.push_back({track.name, track.source});
        batchWritten(tracks);
      };
  const tracks::WriteReport written = tracks::writePendingTracks(
      ws.tracks, ws.drive, options, progress, [&lock] { return lock->check(); }, converted.sources,
      told);
  takeWriteReport(report, written);
  std::vector<Refusal> notConverted;
  for (const tracks::WriteFailure& failure : converted.failures)
    notConverted.push_back({failure.source, failure.reason});
  report.refused.insert(report.refused.begin(), notConverted.begin(), notConverted.end());
  rememberConversions(toConvert, ws.tracks, converted.digests);
  // A number written afresh carries no gain of a track deleted before it.
  for (const std::size_t i : pending) {
    if (!ws.tracks[i].pending()) ws.levelled.erase(ws.tracks[i].caption);
  }
  for (const auto& [i, source] : toConvert) {
    const auto gain = converted.gains.find(source);
    if (!ws.tracks[i].pending() && gain != converted.gains.end()) {
      rememberLevelled(ws.drive, ws.tracks[i].caption, gain->second);
      ws.levelled[ws.tracks[i].caption] = gain->second;
    }
  }
  // A converted track shows what the MP3 on the drive is, not the estimate.
  for (const auto& [i, source] : toConvert) {
    if (!ws.tracks[i].pending())
      ws.tracks[i].sub = summarisedRow(ws.drive, ws.tracks[i].caption, ws.tags).sub;
  }
  // What the drive's index names now, whatever stopped the write.
  std::string ignored;
  if (auto after = currentTrackIndex(ws, ignored)) ws.base.trackIndex = std::move(*after);
  return report;
}

std::string TrackWriteReport::message() const {
  tracks::WriteReport lower;
  lower.written = written;
  for (const Refusal& r : refused) lower.failures.push_back({r.path, r.reason});
  lower.noFreeNumber = noFreeNumber;
  lower.cancelled = cancelled;
  lower.indexWritten = indexWritten;
  lower.nothingFits = nothingFits;
  lower.stopReason = error;
  return lower.message();
}

std::string KillReport::message() const {
  if (!error.empty()) return "Nothing was deleted: " + error + ".";
  if (!unfinished.empty())
    return "The delete did not finish: " + unfinished +
           ". The next write or check --repair finishes it.";
  if (kept.empty()) return {};
  std::string text = "These tracks could not be deleted from the drive and stay in the list:";
  for (const std::string& name : kept) text += "\n  " + name;
  return text;
}

namespace {

// The kill of selected stored rows: the one that changes the drive.
KillReport killStored(Workspace& ws) {
  KillReport report;
  std::string why;
  const auto lock = lockAndMerge(ws, false, why);
  if (!lock) {
    report.error = why;
    return report;
  }

  std::set<std::string> doomed;
  std::vector<std::string> doomedNames;
  std::vector<std::pair<std::string, fs::path>> toDelete;
  for (const tracks::TrackRow& row : ws.tracks) {
    if (!row.selected || row.pending()) continue;
    const auto path = platform::isPlainName(row.caption)
                          ? ws.drive.resolve("\\MUSIC\\" + row.caption)
                          : std::nullopt;
    if (path && platform::entryExists(*path)) {
      if (!platform::fileExists(*path) || writeProtected(*path)) {
        report.kept.push_back(platform::cp932ToUtf8(row.caption));
        continue;
      }
      toDelete.emplace_back(row.caption, *path);
    }
    doomed.insert(platform::lowerAscii(row.caption));
    doomedNames.push_back(row.caption);
  }
  if (!doomed.empty()) {
    if (std::string problem = deleteFromLists(ws, *lock, doomed, doomedNames, report);
        !problem.empty()) {
      (report.unfinished.empty() ? report.error : report.unfinished) = problem;
      return report;
    }
  }
  for (const auto& [name, track] : toDelete) {
    const auto label = ws.drive.resolve("\\INFO\\" + name);
    const bool gone = lock->check().empty() && platform::removeFile(track) &&
                      !(label && platform::fileExists(*label) && !platform::removeFile(*label));
    if (!gone) {
      report.unfinished =
          std::string(lock->check().empty() ? "a track file could not be deleted" : kGone);
      break;
    }
  }
  if (report.unfinished.empty() && !unmarkForDelete(ws.drive, doomedNames))
    report.unfinished = "its marks could not be removed";
  const std::size_t before = ws.tracks.size();
  forgetInLists(ws, doomed);
  report.removed = static_cast<int>(before - ws.tracks.size());
  // Pending rows selected with them just leave the list; tracks that could not go stay.
  for (tracks::TrackRow& row : ws.tracks) {
    if (!row.pending()) row.selected = false;
  }
  report.removed += tracks::killSelected(ws.tracks, ws.drive, false).removed;
  return report;
}

}  // namespace

KillReport killRows(Workspace& ws, List list) {
  const bool trackList = list == List::Tracks;
  const bool storedSelected =
      trackList && std::any_of(ws.tracks.begin(), ws.tracks.end(), [](const tracks::TrackRow& r) {
        return r.selected && !r.pending();
      });
  if (!storedSelected) {
    KillReport report;
    report.removed = tracks::killSelected(trackList ? ws.tracks : ws.view, ws.drive, false).removed;
    return report;
  }
  KillReport report = killStored(ws);
  report.driveChanged = report.error.empty();
  DriveLog(ws.drive).record(report);
  return report;
}

bool moveRows(Workspace& ws, List list, Direction direction) {
  tracks::Rows& rows = rowsOf(ws, list);
  return direction == Direction::Up ? tracks::moveSelectedUp(rows) : tracks::moveSelectedDown(rows);
}

void sortTracks(Workspace& ws, SortBy by, SortOrder order) {
  const auto lower = [by] {
    switch (by) {
      case SortBy::Artist:
        return tracks::SortBy::Artist;
      case SortBy::Album:
        return tracks::SortBy::Album;
      case SortBy::Title:
        return tracks::SortBy::Title;
      case SortBy::FileName:
        break;
    }
    return tracks::SortBy::FileName;
  };
  tracks::sortRows(ws.tracks, lower(), order == SortOrder::Descending);
}

int markDuplicates(Workspace& ws) { return tracks::selectDuplicates(ws.tracks); }

bool matchesFilter(const Row& row, std::string_view filter) {
  // The one rule lives with the rows; it reads their texts as the player's bytes.
  tracks::TrackRow bytes;
  bytes.caption = row.pending ? row.caption : platform::utf8ToCp932(row.caption);
  for (const Column column : {kTitle, kArtist, kAlbum}) {
    bytes.sub[static_cast<std::size_t>(column)] = platform::utf8ToCp932(row.texts[column]);
    bytes.sub.unicode[static_cast<std::size_t>(column)] = row.texts[column];
  }
  bytes.sub[device::kStatus] = row.pending ? device::kPendingMarker : device::kStoredMarker;
  return tracks::rowMatches(bytes, filter);
}

std::vector<std::filesystem::path> playPaths(const Workspace& ws, List list) {
  return tracks::playPaths(rowsOf(ws, list), ws.drive, list == List::Tracks);
}

std::vector<std::string> audioFilesOf(const std::filesystem::path& folder) {
  return tracks::audioFilesIn(folder);
}

}  // namespace ops
