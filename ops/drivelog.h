// The log of every change made to a drive, in $XDG_STATE_HOME/trackdeck/, for a person to read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Drive;
}

namespace ops {

struct KillReport;
struct TrackWriteReport;
struct PlaylistResult;
struct ImportReport;
struct CheckReport;
struct EjectReport;
struct SyncReport;

// $XDG_STATE_HOME/trackdeck/trackdeck.log (default ~/.local/state/trackdeck/).
[[nodiscard]] std::filesystem::path driveLogFile();

// The last count lines of the log, older ones first; empty when nothing was logged.
[[nodiscard]] std::vector<std::string> driveLogTail(std::size_t count);

// One entry per operation: the local time, the drive (letter, folder, volume
// label), the operation and what its report says was written or refused and
// why. A log that cannot be written costs only the entry: the operation stands.
class DriveLog {
 public:
  // Notes the drive as it is now: an eject's entry still names the volume it unmounted.
  explicit DriveLog(const platform::Drive& drive);

  void record(std::string_view operation, const TrackWriteReport& report) const;
  void record(const KillReport& report) const;
  // Nothing is logged for a result that neither changed nor refused anything.
  void record(std::string_view operation, const PlaylistResult& result) const;
  void record(const ImportReport& report) const;
  void record(const CheckReport& report) const;
  void record(const EjectReport& report) const;
  void record(const SyncReport& report) const;
  // An operation refused before it could start (the drive busy, no player's layout).
  void recordRefusal(std::string_view operation, std::string_view why) const;

 private:
  void write(std::string_view operation, const std::vector<std::string>& lines) const;

  std::string drive_;  // "e: /media/PLAYER [PLAYER]"
};

}  // namespace ops
