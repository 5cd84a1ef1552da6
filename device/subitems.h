// The 12 sub-items of a track row: CP932 texts with fixed meanings by index.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/codepage.h"

namespace device {

inline constexpr std::size_t kSubItemCount = 12;

// The texts as the player is given them (CP932 bytes), and beside them the
// full spelling (UTF-8) of those a Unicode tag read filled. An empty spelling
// means the bytes say it all: rows read the classic way have none.
struct SubItems : std::array<std::string, kSubItemCount> {
  std::array<std::string, kSubItemCount> unicode = {};

  // Any text carries its own spelling.
  [[nodiscard]] bool spelled() const {
    for (const std::string& text : unicode) {
      if (!text.empty()) return true;
    }
    return false;
  }
};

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

// What a sub-item shows (UTF-8): its spelling, else its bytes read as CP932.
[[nodiscard]] inline std::string shownText(const SubItems& sub, std::size_t item) {
  return !sub.unicode[item].empty() ? sub.unicode[item] : platform::cp932ToUtf8(sub[item]);
}

// Status markers of sub-item 7, in CP932: "既" stored, "未" pending.
inline constexpr char kStoredMarker[] = "\x8a\xf9";
inline constexpr char kPendingMarker[] = "\x96\xa2";

}  // namespace device
