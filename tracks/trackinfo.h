// Fills a track row's sub-items from an MP3 file.
#pragma once

#include <filesystem>

#include "device/subitems.h"

namespace tracks {

// Sub-items 0-6 and 8-11 from the file's name, stream and tags; never touches
// sub-item 7. Leaves everything as it was when the file is missing or the
// stream analysis cannot read it.
void ReadTrackInfo(device::SubItems& sub, const std::filesystem::path& path);

}  // namespace tracks
