// The lock and the checks that every operation writing to a drive holds for its duration.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "device/indexfile.h"
#include "ops/driveidentity.h"
#include "ops/vocabulary.h"
#include "platform/drive.h"
#include "platform/uniquefd.h"

namespace ops {

// Messages the user sees, plain and the same from the window and the CLI.
inline constexpr char kNoDrive[] = "no drive is chosen";
inline constexpr char kBusy[] = "the drive is busy: another Trackdeck is writing to it";
inline constexpr char kGone[] = "the drive is no longer there";
inline constexpr char kUnwritten[] =
    "the lists hold changes not written to the drive yet: write them or read the drive again "
    "first";
inline constexpr char kOtherDrive[] =
    "another drive is now where the lists were read from: reload it (F5) first";
inline constexpr char kChanged[] =
    "another program changed the drive since it was read: reload it (F5) and try again";
inline constexpr char kHostRoot[] =
    "the root of this computer's file system is not a player's drive";

// An index file as found on the drive.
struct IndexRead {
  bool exists = false;    // some entry of that name is there
  bool readable = false;  // it is a regular file and could be read
  std::vector<std::string> names;
  std::string why;  // exists but unreadable: the system's reason
};

[[nodiscard]] IndexRead readIndex(const platform::Drive& drive, std::string_view devicePath,
                                  device::IndexKind kind);

// A message saying the index file (H2.PL, ROOT.PL) exists but cannot be read, with the reason.
[[nodiscard]] std::string unreadableIndexMessage(std::string_view file, const IndexRead& index);

class WriteSession {
 public:
  struct Options {
    // The identity the caller read the drive with; unknown: take it as it is now.
    DriveIdentity expected;
    // A folder without H2.PL and MUSIC is made a player only when this is set.
    bool init = false;
    std::chrono::milliseconds wait{10000};
  };

  // Locks the drive's root (flock on the folder itself, so no file is put on
  // the player), checks that it is the expected drive and a player, and
  // removes the temporary files an interrupted write left, and finishes a
  // delete that was interrupted. nullopt with the
  // reason in why otherwise.
  [[nodiscard]] static std::optional<WriteSession> open(const platform::Drive& drive,
                                                        const Options& options, std::string& why);

  // Empty while the drive is still the one locked; else why not.
  [[nodiscard]] std::string check() const;
  [[nodiscard]] const platform::Drive& drive() const { return drive_; }
  [[nodiscard]] const DriveIdentity& identity() const { return identity_; }
  [[nodiscard]] int leftoversRemoved() const { return leftovers_; }
  // The tracks (CP932 names) of an interrupted delete that open finished.
  [[nodiscard]] const std::vector<std::string>& deletesFinished() const { return deletesFinished_; }
  // The tracks whose interrupted replace this session finished.
  [[nodiscard]] const std::vector<std::string>& replacesFinished() const {
    return replacesFinished_;
  }

 private:
  WriteSession(platform::Drive drive, platform::UniqueFd lock, DriveIdentity identity)
      : drive_(std::move(drive)), lock_(std::move(lock)), identity_(identity) {}

  platform::Drive drive_;
  platform::UniqueFd lock_;
  DriveIdentity identity_;
  int leftovers_ = 0;
  std::vector<std::string> deletesFinished_;
  std::vector<std::string> replacesFinished_;
};

// The drive's root folder, opened for its lock; none, with the reason, for no
// drive, the host's root or a drive that is gone.
[[nodiscard]] platform::UniqueFd openDriveRoot(const platform::Drive& drive, std::string& why);

// True when the drive's root holds H2.PL or a MUSIC folder.
[[nodiscard]] bool hasPlayerLayout(const platform::Drive& drive);
// Temporary files of interrupted writes in the root, MUSIC, INFO and PLAYLIST.
[[nodiscard]] std::vector<std::filesystem::path> temporaryFiles(const platform::Drive& drive);

}  // namespace ops
