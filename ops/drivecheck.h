// What a killed write can leave on a drive, found and (on request) repaired.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ops/vocabulary.h"

namespace ops {

struct CheckFinding {
  enum class Kind {
    TemporaryFile,     // a hidden temporary file of an interrupted write
    IncompleteTrack,   // \MUSIC\TRACKnnn.MP3 no index names, empty or without an MPEG frame
    UnindexedTrack,    // a complete \MUSIC\TRACKnnn.MP3 that \H2.PL does not name
    MissingTrack,      // an \H2.PL entry whose track file is not there
    MissingLabel,      // an indexed track without its \INFO\ label
    MissingEntry,      // a playlist entry whose track file is not there
    MissingPlaylist,   // a \ROOT.PL line whose playlist file is not there
    LongRootList,      // more lines in \ROOT.PL than the player shows
    UnlistedPlaylist,  // a \PLAYLIST\LISTnnn.PL that \ROOT.PL does not name
    UnfinishedDelete,  // a track whose delete was recorded and then interrupted
    OrphanLabel,       // an \INFO\ track label whose track file is not there
    RepeatedEntry,     // a track \H2.PL names more than once
    EmptyPlaylist,     // a playlist the root list names that holds no entry
    ShortTrack,        // an indexed track that is empty or shorter than its label says
    UnfinishedReplace  // a track whose replace was recorded and then interrupted
  };
  Kind kind;
  std::string subject;  // a name, or a path from the root ("\MUSIC\TRACK001.MP3")
  std::string detail;   // plain English
  bool repaired = false;
  // Worth knowing, but nothing to repair: the drive still counts as consistent.
  bool notice = false;
};

// A short plain English text for the kind ("incomplete track file").
[[nodiscard]] std::string_view kindText(CheckFinding::Kind kind);

// error: why the drive could not be checked (or the repair stopped).
struct CheckReport : Outcome {
  std::vector<CheckFinding> findings;

  // No error, and nothing found but notices that is not repaired.
  [[nodiscard]] bool consistent() const;
  [[nodiscard]] int repairedCount() const;
  // The findings that are not notices.
  [[nodiscard]] int problemCount() const;
};

// Looks for what an interrupted write leaves behind. Without repair nothing on
// the drive changes (a shared lock keeps writers out while it reads); with
// repair it holds the drive's write lock and fixes what it found in an order
// that a kill at any moment leaves no list naming a missing file; what no
// list names goes first, so a full drive has room for the rewrites. A delete
// that was interrupted is finished, never undone. An empty indexed track is
// deleted (it holds nothing to lose); one shorter than its label says stays
// as it is, reported. A track
// index or root list that exists but cannot be read is an error, and then
// nothing is repaired.
enum class CheckMode { Look, Repair };
// labels: what the repair draws missing labels with.
[[nodiscard]] CheckReport checkDrive(const DriveRef& drive, CheckMode mode,
                                     const LabelSettings& labels = {});

}  // namespace ops
