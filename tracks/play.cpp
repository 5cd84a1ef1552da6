// Edit > Play: the files the desktop opens for the selected rows.
#include "tracks/play.h"

#include <string>
#include <utility>

#include "platform/drive.h"

namespace tracks {

// For each selected row in list order, a pending row of the track list gives its caption as the PC
// path. Any other row with a plain-name caption is resolved on the drive as \MUSIC\caption, and a
// row that resolves to nothing is left out.
std::vector<std::filesystem::path> playPaths(const Rows& rows, const platform::Drive& drive,
                                             bool isTrackList) {
  std::vector<std::filesystem::path> paths;
  for (const TrackRow& row : rows) {
    if (!row.selected) continue;
    if (isTrackList && row.pending()) {
      paths.emplace_back(row.caption);
      continue;
    }
    if (!platform::isPlainName(row.caption)) continue;
    if (auto path = drive.resolve("\\MUSIC\\" + row.caption)) paths.push_back(std::move(*path));
  }
  return paths;
}

}  // namespace tracks
