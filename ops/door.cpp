// The workspace as the front ends see it: its lists in their words, the lower layers' kept inside.
#include <algorithm>

#include "device/subitems.h"
#include "ops/drivelog.h"
#include "ops/levelling.h"
#include "ops/trackops.h"
#include "ops/workspace.h"
#include "ops/workspacestate.h"
#include "ops/writesession.h"
#include "platform/asciifold.h"
#include "platform/codepage.h"
#include "platform/diskspace.h"
#include "playlists/catalogue.h"
#include "tracks/capacity.h"

namespace ops {

namespace {

Row toRow(const tracks::TrackRow& row) {
  Row shown;
  shown.pending = row.pending();
  // A pending row's caption is already this computer's path.
  shown.caption = shown.pending ? row.caption : platform::cp932ToUtf8(row.caption);
  // The column texts come from each row's sub-items through device::shownText, one per column
  // index; the gain column is left for listRows to fill.
  for (std::size_t i = 0; i < kColumnCount; ++i) shown.texts[i] = device::shownText(row.sub, i);
  shown.convert = row.convert;
  shown.selected = row.selected;
  return shown;
}

}  // namespace

platform::Drive toDrive(const DriveRef& drive) { return {drive.letter, drive.root}; }

DriveRef toDriveRef(const platform::Drive& drive) { return {drive.letter(), drive.root()}; }

metadata::TagOptions toTagOptions(const TagSettings& tags) { return {tags.unicode, tags.codePage}; }

// Entries are copied in the given order, each keeping its letter, folder and volume name.
platform::DriveTable toDriveTable(const DriveEntries& drives) {
  std::vector<platform::DriveEntry> entries;
  for (const DriveEntry& e : drives) entries.push_back({e.letter, e.folder, e.volumeName});
  return platform::DriveTable(std::move(entries));
}

// The cbr flag alone picks the mode; quality and bitrate are both copied whichever mode is chosen,
// so the lower layer decides which one it uses.
convert::ConvertOptions toConvertOptions(const ConvertSettings& convert) {
  convert::ConvertOptions options;
  options.mode =
      convert.cbr ? convert::ConvertOptions::Mode::Cbr : convert::ConvertOptions::Mode::Vbr;
  options.quality = convert.quality;
  options.bitrate = convert.bitrate;
  options.keepCover = convert.keepCover;
  return options;
}

device::LabelFont toLabelFont(const LabelFont& font) {
  device::LabelFont lower;
  // An empty face leaves the lower font's own default face in place.
  if (!font.face.empty()) lower.face = font.face;
  lower.bold = font.bold;
  lower.italic = font.italic;
  lower.underline = font.underline;
  lower.strikeOut = font.strikeOut;
  return lower;
}

tracks::WriteOptions toWriteOptions(const LabelSettings& label, const ConvertSettings& convert) {
  tracks::WriteOptions options;
  options.format = label.format;
  options.font = toLabelFont(label.font);
  options.convert = toConvertOptions(convert);
  return options;
}

// Failures are appended, not swapped in, so refusals already in report stay. The drive counts as
// changed when at least one file or the index was written: written 0 with indexWritten true still
// gives driveChanged true.
void takeWriteReport(TrackWriteReport& report, const tracks::WriteReport& written) {
  report.written = written.written;
  for (const tracks::WriteFailure& f : written.failures)
    report.refused.push_back({f.source, f.reason});
  report.noFreeNumber = written.noFreeNumber;
  report.cancelled = written.cancelled;
  report.indexWritten = written.indexWritten;
  report.nothingFits = written.nothingFits;
  report.error = written.stopReason;
  report.driveChanged = written.written > 0 || written.indexWritten;
}

// Any list other than List::Tracks selects the view rows.
tracks::Rows& rowsOf(Workspace& ws, List list) {
  return list == List::Tracks ? ws.tracks : ws.view;
}

const tracks::Rows& rowsOf(const Workspace& ws, List list) {
  return list == List::Tracks ? ws.tracks : ws.view;
}

WorkspacePtr emptyWorkspace() { return std::make_shared<Workspace>(); }

WorkspacePtr copyWorkspace(const Workspace& ws) { return std::make_shared<Workspace>(ws); }

void releaseHold(Workspace& ws) { ws.held.reset(); }

void readTagsAs(Workspace& ws, const TagSettings& tags) { ws.tags = toTagOptions(tags); }

std::optional<std::string> selectTracksNamed(Workspace& ws, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string stored = platform::utf8ToCp932(name);
    bool found = false;
    for (tracks::TrackRow& row : ws.tracks) {
      if (platform::equalsIgnoringAsciiCase(row.caption, stored)) row.selected = found = true;
    }
    if (!found) return name;
  }
  return std::nullopt;
}

void reloadWorkspace(Workspace& ws, const DriveRef& drive, const LoadSettings& settings) {
  LoadOptions options;
  options.summaries = settings.summaries;
  options.progress = settings.progress;
  options.tags = toTagOptions(settings.tags);
  // The whole workspace is overwritten by the freshly loaded one.
  ws = loadWorkspace(toDrive(drive), options);
}

HeldWorkspace lockAndLoad(const DriveRef& drive, Layout layout) {
  HeldWorkspace held;
  // Layout::MakeIfMissing becomes the flag that lets the read create a missing layout; on failure
  // the reason lands in held.outcome.error.
  auto ws = lockAndRead(toDrive(drive), layout == Layout::MakeIfMissing, held.outcome.error);
  // Without a workspace, held.ws stays null and the refusal is written to the drive's log with the
  // same reason.
  if (ws)
    held.ws = std::make_shared<Workspace>(std::move(*ws));
  else
    DriveLog(toDrive(drive)).recordRefusal("open for a change", held.outcome.error);
  return held;
}

bool isLoaded(const Workspace& ws) { return ws.loaded(); }

DriveRef loadedDrive(const Workspace& ws) { return toDriveRef(ws.drive); }

std::string unreadableReason(const Workspace& ws) { return ws.unreadable; }

bool hasPendingTracks(const Workspace& ws) {
  return std::any_of(ws.tracks.begin(), ws.tracks.end(),
                     [](const tracks::TrackRow& row) { return row.pending(); });
}

bool tracksUnwritten(const Workspace& ws) {
  // Unwritten also covers a reordered or trimmed list: the stored names are compared, in order,
  // with ws.base.trackIndex.
  return hasPendingTracks(ws) || storedNames(ws.tracks) != ws.base.trackIndex;
}

Rows listRows(const Workspace& ws, List list) {
  const tracks::Rows& rows = rowsOf(ws, list);
  Rows shown;
  shown.reserve(rows.size());
  for (const tracks::TrackRow& row : rows) {
    shown.push_back(toRow(row));
    // Pending rows have no levelled gain; other rows are looked up by their stored caption.
    const auto gain = row.pending() ? ws.levelled.end() : ws.levelled.find(row.caption);
    if (gain != ws.levelled.end()) shown.back().gain = gainText(gain->second);
  }
  return shown;
}

std::size_t rowCount(const Workspace& ws, List list) { return rowsOf(ws, list).size(); }

// Rows past the end of selected are cleared: with three rows and {true}, row 0 is selected and
// rows 1 and 2 are not.
void setSelection(Workspace& ws, List list, const std::vector<bool>& selected) {
  tracks::Rows& rows = rowsOf(ws, list);
  for (std::size_t i = 0; i < rows.size(); ++i)
    rows[i].selected = i < selected.size() && selected[i];
}

// Each slot from 0 to count()-1 yields its name, the file name of its path and its entries, all
// turned from CP932 into UTF-8.
std::vector<PlaylistInfo> playlistsOf(const Workspace& ws) {
  const playlists::Catalogue& cat = ws.catalogue;
  std::vector<PlaylistInfo> shown;
  for (int slot = 0; slot < cat.count(); ++slot) {
    const auto at = static_cast<std::size_t>(slot);
    PlaylistInfo info;
    info.name = platform::cp932ToUtf8(cat.names[at]);
    info.file = platform::cp932ToUtf8(playlists::fileNameOf(cat.PlaylistPath[at]));
    for (const std::string& entry : cat.PlaylistEntries[at])
      info.entries.push_back(platform::cp932ToUtf8(entry));
    shown.push_back(std::move(info));
  }
  return shown;
}

int playlistCount(const Workspace& ws) { return ws.catalogue.count(); }

int chosenPlaylist(const Workspace& ws) { return ws.catalogue.selected; }

// A row outside 0..count()-1 clears the choice: with four playlists, row 4 gives -1.
void choosePlaylist(Workspace& ws, int row) {
  ws.catalogue.selected = row >= 0 && row < ws.catalogue.count() ? row : -1;
}

int shownPlaylist(const Workspace& ws) { return ws.catalogue.ShownPlaylist; }

int maxPlaylists() { return playlists::MaxPlaylists; }

DriveIdentity identityOf(const Workspace& ws) { return ws.identity; }

DiskSpace queryDiskSpace(const DriveRef& drive) {
  const platform::DiskSpace space = platform::queryDiskSpace(drive.root);
  return {space.size, space.free, space.block};
}

// Capacity is computed by tracks::computeCapacity from the queried space and every row of
// ws.tracks.
Space spaceFor(const Workspace& ws, const DiskSpace& space) {
  const tracks::Capacity capacity =
      tracks::computeCapacity({space.size, space.free, space.block}, ws.tracks);
  return {capacity.size, capacity.free, capacity.total};
}

}  // namespace ops
