// What a killed write can leave on a drive, found and (on request) repaired.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Drive;
}
namespace tracks {
struct WriteOptions;
}

namespace ops {

struct CheckFinding {
  enum class Kind {
    TemporaryFile,    // a hidden temporary file of an interrupted write
    IncompleteTrack,  // \MUSIC\TRACKnnn.MP3 no index names, empty or without an MPEG frame
    UnindexedTrack,   // a complete \MUSIC\TRACKnnn.MP3 that \H2.PL does not name
    MissingTrack,     // an \H2.PL entry whose track file is not there
    MissingLabel,     // an indexed track without its \INFO\ label
    MissingEntry,     // a playlist entry whose track file is not there
    MissingPlaylist,  // a \ROOT.PL line whose playlist file is not there
    LongRootList,     // more lines in \ROOT.PL than the player shows
    UnlistedPlaylist  // a \PLAYLIST\LISTnnn.PL that \ROOT.PL does not name
  };
  Kind kind;
  std::string subject;  // CP932 name, or path from the root ("\MUSIC\TRACK001.MP3")
  std::string detail;   // plain English, CP932 names in it
  bool repaired = false;
};

// A short plain English text for the kind ("incomplete track file").
[[nodiscard]] std::string_view kindText(CheckFinding::Kind kind);

struct CheckReport {
  std::vector<CheckFinding> findings;
  // Why the drive could not be checked (or the repair stopped); plain English.
  std::string error;

  // No error, and nothing found that is not repaired.
  [[nodiscard]] bool consistent() const;
  [[nodiscard]] int repairedCount() const;
};

// Looks for what an interrupted write leaves behind. Without repair nothing on
// the drive changes (a shared lock keeps writers out while it reads); with
// repair it holds the drive's write lock and fixes what it found in an order
// that a kill at any moment leaves no list naming a missing file. A track
// index or root list that exists but cannot be read is an error, and then
// nothing is repaired.
[[nodiscard]] CheckReport checkDrive(const platform::Drive& drive, bool repair,
                                     const tracks::WriteOptions& labels);

}  // namespace ops
