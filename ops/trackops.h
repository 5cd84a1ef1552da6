// The track list's operations on a drive: add, write, kill, move.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/vocabulary.h"
#include "ops/workspace.h"

namespace ops {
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

// refused: files that exist but are not MPEG audio.
struct AddReport : Outcome {
  int added = 0;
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

struct AddOptions {
  TagSettings tags = {};  // how the files' tags are read
  // Add a recording the list already holds (the same audio, whatever its
  // tags) once more instead of leaving it out.
  bool copyDuplicates = false;
  ConvertSettings convert = {};  // what the MP3 of a file of another format is estimated at
  // The drive table, for the lines of M3U lists that name a drive's file ("e:\...").
  DriveEntries drives;
};

// Dropped files and M3U lists as pending rows of the track list, in order.
// Names that are no file are passed over; files of other formats become rows
// to be converted; what is no audio is refused; recordings the list holds
// already are left out unless asked.
AddReport addFiles(Workspace& ws, const std::vector<std::string>& names,
                   const AddOptions& options = {});

// A track written to the drive: its new name, and the pending row's caption it was.
struct WrittenTrack {
  std::string name;    // TRACKnnn.MP3
  std::string source;  // path on this computer
};
// Called each time the index is written with the tracks it names for the
// first time: what a kill from then on no longer loses.
using BatchWritten = std::function<void(const std::vector<WrittenTrack>&)>;

struct WriteSettings {
  LabelSettings label;
  ConvertSettings convert;
  Layout layout = Layout::Existing;
  WriteProgress progress;
  ConvertProgress converting;
  BatchWritten batchWritten;
};

// refused: the pending files not written, and why (they stay pending);
// error: why the write stopped.
struct TrackWriteReport : Outcome {
  int written = 0;
  bool noFreeNumber = false;  // TRACK001 to TRACK999 all taken; the rest stay pending
  bool cancelled = false;
  bool indexWritten = false;
  bool nothingFits = false;  // every pending row was refused for room; the drive is untouched
  // Files converted, but with damaged parts skipped ("path: what"). The
  // track is written all the same; the user is told.
  std::vector<std::string> warnings;

  // One plain text for the user: the files not written and why, a full
  // numbering, an index that could not be written. Empty when all went well
  // (a cancel is the user's own doing and needs no message).
  [[nodiscard]] std::string message() const;
};

// Writes the pending rows and the track index in the list's order, under the
// drive's lock. When another program changed \H2.PL since the workspace read
// it, the stored rows take the drive's order and the new tracks go after them;
// when the workspace has its own unwritten order too, nothing is written and
// the error asks for a reload. Layout::MakeIfMissing makes a folder without a layout a player.
// Rows to be converted are converted first, all cores at once, into a host
// temporary folder and before the lock is taken (that takes minutes); a file
// that fails is a write failure, the others still go. A cancel during the
// conversion writes nothing and leaves no temporary file.
// Room is the write's to judge, in the drive's blocks: a row that would not
// fit is refused with the reason; a drive that does not tell its size refuses
// nothing. batchWritten hears of each batch once the index names it.
TrackWriteReport writeTracks(Workspace& ws, const WriteSettings& settings);

// error: nothing was changed on the drive, and why.
struct KillReport : Outcome {
  int removed = 0;                // rows that left the list
  std::vector<std::string> kept;  // stored tracks that could not be deleted
  // The delete is recorded on the drive but stopped halfway, and why: the
  // next write or check --repair finishes it.
  std::string unfinished;

  [[nodiscard]] std::string message() const;
};

// Kill of the selected rows of one list. The delete is recorded on the drive first, then stored
// tracks leave every playlist file and \H2.PL, then their files are deleted; a track file already
// missing counts as deleted. Rows of the view and pending rows only leave their list.
KillReport killRows(Workspace& ws, List list);

// UP or DOWN of the selected rows of one list; false when nothing moved.
bool moveRows(Workspace& ws, List list, Direction direction);

enum class SortBy { Artist, Album, Title, FileName };
enum class SortOrder { Ascending, Descending };
// The track list in that order, as moves would leave it: written with the index.
void sortTracks(Workspace& ws, SortBy by, SortOrder order);
// Selects the rows of the track list that repeat another one (title, artist,
// duration); how many are selected.
int markDuplicates(Workspace& ws);
// The row shows under the filter text (empty shows all).
[[nodiscard]] bool matchesFilter(const Row& row, std::string_view filter);
// For each selected row of the list in order, the file to play: a pending
// row's own file, else the player's copy. A name that is no plain file name
// gives nothing.
[[nodiscard]] std::vector<std::filesystem::path> playPaths(const Workspace& ws, List list);
// The audio files below a folder (MP3 and what is converted), in name order: what Add folder adds.
[[nodiscard]] std::vector<std::string> audioFilesOf(const std::filesystem::path& folder);

}  // namespace ops
