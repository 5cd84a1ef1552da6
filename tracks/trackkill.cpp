// Edit > Kill: removing the selected rows, and the device files of stored tracks.
#include "tracks/trackkill.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/drive.h"
#include "platform/fileops.h"

namespace fs = std::filesystem;

namespace tracks {

namespace {

// A write-protected file counts as undeletable, as the read-only attribute
// makes it on the drive's own file system.
bool writeProtected(const fs::path& path) {
  std::error_code ec;
  const fs::perms perms = fs::status(path, ec).permissions();
  return ec || (perms & fs::perms::owner_write) == fs::perms::none;
}

// Deletes the stored track's two files; false, with nothing touched, when the
// track file cannot go. The name comes from the drive: only a plain name
// names a file, so no entry can reach outside the drive.
bool deleteTrackFiles(const platform::Drive& drive, const std::string& name) {
  if (!platform::isPlainName(name)) return false;
  const auto track = drive.resolve("\\MUSIC\\" + name);
  if (!track || !platform::fileExists(*track) || writeProtected(*track)) return false;
  if (!platform::removeFile(*track)) return false;
  const auto label = drive.resolve("\\INFO\\" + name);
  // The label is only the player's caption; a stale one does no harm.
  if (label && platform::fileExists(*label)) (void)platform::removeFile(*label);
  return true;
}

}  // namespace

KillReport killSelected(Rows& rows, const platform::Drive& drive, bool deleteDeviceFiles) {
  KillReport report;
  Rows kept;
  kept.reserve(rows.size());
  for (TrackRow& row : rows) {
    bool remove = row.selected;
    if (remove && deleteDeviceFiles && !row.pending()) {
      remove = deleteTrackFiles(drive, row.caption);
      if (!remove) report.kept.push_back(row.caption);
    }
    if (remove) {
      ++report.removed;
    } else {
      kept.push_back(std::move(row));
    }
  }
  rows = std::move(kept);
  return report;
}

}  // namespace tracks
