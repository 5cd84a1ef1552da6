// The track-index half of the reload.
#include "tracks/trackloader.h"

#include <string>
#include <utility>

#include "device/indexfile.h"
#include "platform/drive.h"
#include "platform/fileops.h"
#include "tracks/trackinfo.h"

namespace tracks {

namespace {

void fillFromTrackFile(TrackRow& row, const platform::Drive& drive) {
  if (!platform::isPlainName(row.caption)) return;
  const auto path = drive.resolve(std::string("\\MUSIC\\") + row.caption);
  // Only a regular file: a fifo or device node on the drive would block the reader.
  if (!path || !platform::fileExists(*path)) return;
  ReadTrackInfo(row.sub, *path);
}

}  // namespace

Rows loadTrackIndex(const platform::Drive& drive) {
  Rows rows;
  const std::vector<std::string> names =
      device::readIndexFile(drive, device::kTrackIndexPath, device::IndexKind::TrackIndex);
  rows.reserve(names.size());
  for (const std::string& name : names) {
    TrackRow row;
    row.caption = name;
    fillFromTrackFile(row, drive);
    row.sub[device::kStatus] = device::kStoredMarker;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace tracks
