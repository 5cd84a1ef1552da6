// The 12 sub-items of a track row: CP932 texts with fixed meanings by index.
#pragma once

#include <array>
#include <string>

namespace device {

using SubItems = std::array<std::string, 12>;

// Sub-item indices.
enum SubItem : int {
  kTitle = 0,
  kArtist = 1,
  kAlbum = 2,
  kFileSize = 3,
  kTrackNumber = 4,
  kYear = 5,
  kGenre = 6,
  kStatus = 7,
  kDuration = 8,
  kBitRate = 9,
  kComment = 10,
  kSampleRate = 11,
};

// Status markers of sub-item 7, in CP932: "既" stored, "未" pending.
inline constexpr char kStoredMarker[] = "\x8a\xf9";
inline constexpr char kPendingMarker[] = "\x96\xa2";

}  // namespace device
