// The track-index half of the reload.
#include "tracks/trackloader.h"

#include <string>
#include <utility>

#include "device/indexfile.h"
#include "platform/drivefolder.h"
#include "tracks/trackinfo.h"

namespace tracks {

Rows loadTrackIndex(const platform::Drive& drive) {
  Rows rows;
  const std::vector<std::string> names =
      device::readIndexFile(drive, device::kTrackIndexPath, device::IndexKind::TrackIndex);
  rows.reserve(names.size());
  // One folder serves every name; a name whose file is missing or will not open leaves that row's
  // sub-items empty.
  const platform::DriveFolder music(drive, "\\MUSIC");
  for (const std::string& name : names) {
    TrackRow row;
    row.caption = name;
    ReadTrackInfo(row.sub, music, name);
    // Set after the sub-items are read, so every row carries the stored marker whether or not its
    // file was read.
    row.sub[device::kStatus] = device::kStoredMarker;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace tracks
