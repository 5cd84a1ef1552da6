// Fills a track row's sub-items from an MP3 file.
#pragma once

#include <filesystem>
#include <string_view>

#include "device/subitems.h"
#include "metadata/tagoptions.h"

namespace platform {
class DriveFolder;
}

namespace tracks {

// Sub-items 0-6 and 8-11 from the file's name, stream and tags; never touches
// sub-item 7. Leaves everything as it was when the file is missing or the
// stream analysis cannot read it. With options.unicode the texts also get
// their spellings, and an empty ID3v2 text leaves the ID3v1 one in place.
// A stored track's name as the drive's lists spell it (CP932), when given,
// stands for the file's name in the title.
void ReadTrackInfo(device::SubItems& sub, const std::filesystem::path& path,
                   const metadata::TagOptions& options = {}, std::string_view storedName = {});

// ReadTrackInfo of the file a name read from the drive names in the folder
// (\MUSIC\), found as the drive finds it; only a regular file is read. The
// name, not the file's spelling on the drive, gives the title without tags.
void ReadTrackInfo(device::SubItems& sub, const platform::DriveFolder& folder,
                   std::string_view name, const metadata::TagOptions& options = {});

enum class AudioFound {
  NoFile,      // no regular file at the path
  Unreadable,  // it does not open
  Empty,       // zero bytes
  NoFrame,     // the analysis found no MPEG audio frame
  Frame,
};

// ReadTrackInfo, also saying what the analysis found: the same single open
// and analysis serve both, so a file is not read twice to be judged.
[[nodiscard]] AudioFound ReadTrackInfoFound(device::SubItems& sub,
                                            const std::filesystem::path& path,
                                            const metadata::TagOptions& options = {});

}  // namespace tracks
