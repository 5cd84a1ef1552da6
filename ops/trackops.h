// The track list's operations on a drive: add, write, kill, move.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "convert/convertoptions.h"
#include "ops/workspace.h"
#include "tracks/rowsort.h"
#include "tracks/trackwriter.h"

namespace platform {
class DriveTable;
}

namespace ops {

struct Refusal {
  std::string path;    // host path, UTF-8
  std::string reason;  // plain English
};

// What became of one file given (lists expanded), so a caller can follow it to the drive.
struct AddOutcome {
  enum class Kind { Added, AlreadyThere, Refused, NoFile };
  std::string path;  // host path, UTF-8
  Kind kind = Kind::NoFile;
  // AlreadyThere: the caption of the row holding the recording (a stored
  // TRACKnnn.MP3, or the host path of a row added just before).
  std::string match;
  bool onPlayer = false;  // AlreadyThere: match is a stored track
};

struct AddReport {
  int added = 0;
  std::vector<Refusal> refused;      // files that exist but are not MPEG audio
  int alreadyThere = 0;              // recordings the list held already: not added again
  std::vector<AddOutcome> outcomes;  // one per file, in the order given

  // One line per recording left out, naming the file and where the recording
  // is: "left out, already on the player as TRACK012.MP3: /path" or "left
  // out, already in the list: /path".
  [[nodiscard]] std::vector<std::string> leftOut() const;
  // The files refused and why, a line each under a heading; empty when none was.
  [[nodiscard]] std::string refusals() const;
  // Both texts, for a message box; empty when nothing was left out.
  [[nodiscard]] std::string message() const;
};

// One file of the conversion before a write: the file'th (from 1) of count,
// its host path, how far it is, and how far the whole batch is (0 to 1).
struct ConvertStep {
  int file = 0;
  int count = 0;
  std::string source;
  double fraction = 0;
  double overall = 0;
};
// Returning false cancels the write.
using ConvertProgress = std::function<bool(const ConvertStep&)>;

struct AddOptions {
  metadata::TagOptions tags = {};  // how the files' tags are read
  // Add a recording the list already holds (the same audio, whatever its
  // tags) once more instead of leaving it out.
  bool copyDuplicates = false;
  convert::ConvertOptions convert = {};  // what the MP3 of a file of another format is estimated at
};

// Dropped files and M3U lists as pending rows of the track list, in order.
// Names that are no file are passed over; files of other formats become rows
// to be converted; what is no audio is refused; recordings the list holds
// already are left out unless asked.
AddReport addFiles(Workspace& ws, const std::vector<std::string>& names,
                   const platform::DriveTable& table, const AddOptions& options = {});

// A write's report, with what the conversion before it noticed: files
// converted, but with damaged parts skipped ("path: what"). The track is
// written all the same; the user is told.
struct TrackWriteReport : tracks::WriteReport {
  std::vector<std::string> warnings;
};

// Writes the pending rows and the track index in the list's order, under the
// drive's lock. When another program changed \H2.PL since the workspace read
// it, the stored rows take the drive's order and the new tracks go after them;
// when the workspace has its own unwritten order too, nothing is written and
// stopReason asks for a reload. init makes a folder without a layout a player.
// Rows to be converted are converted first, all cores at once, into a host
// temporary folder and before the lock is taken (that takes minutes); a file
// that fails is a write failure, the others still go. A cancel during the
// conversion writes nothing and leaves no temporary file.
// Room is the write's to judge, in the drive's blocks: a row that would not
// fit is refused with the reason; a drive that does not tell its size refuses
// nothing. batchWritten hears of each batch once the index names it.
TrackWriteReport writeTracks(Workspace& ws, const tracks::WriteOptions& options,
                             const tracks::WriteProgress& progress = {}, bool init = false,
                             const ConvertProgress& converting = {},
                             const tracks::BatchWritten& batchWritten = {});

struct KillReport {
  int removed = 0;                // rows that left the list
  std::vector<std::string> kept;  // stored tracks that could not be deleted (CP932 names)
  std::string error;              // nothing was changed on the drive, and why
  // The delete is recorded on the drive but stopped halfway, and why: the
  // next write or check --repair finishes it.
  std::string unfinished;

  [[nodiscard]] std::string message() const;
};

// Kill of the selected rows of the track list (trackList) or of the playlist
// view. The delete is recorded on the drive first, then stored tracks leave
// every playlist file and \H2.PL, then their files are deleted; a track file
// already missing counts as deleted. Rows of
// the view and pending rows only leave their list.
KillReport killSelected(Workspace& ws, bool trackList);

// UP or DOWN of the selected rows of one list; false when nothing moved.
bool moveSelected(Workspace& ws, bool trackList, bool up);

using SortBy = tracks::SortBy;
// The track list in that order, as moves would leave it: written with the index.
void sortTracks(Workspace& ws, SortBy by, bool reverse);
// Selects the rows of the track list that repeat another one (title, artist,
// duration); how many are selected.
int selectDuplicates(Workspace& ws);
// The row shows under the filter text (UTF-8; empty shows all).
[[nodiscard]] bool matchesFilter(const tracks::TrackRow& row, std::string_view filter);
// The audio files below a folder (MP3 and what is converted), in name order: what Add folder adds.
[[nodiscard]] std::vector<std::string> audioFilesOf(const std::filesystem::path& folder);

}  // namespace ops
