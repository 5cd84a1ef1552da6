// Recordings by their tags and length.
#include "tracks/recordingindex.h"

#include <cstdlib>

#include "device/subitems.h"

namespace tracks {

namespace {

std::string folded(const TrackRow& row, device::SubItem item) {
  std::string text = device::shownText(row.sub, item);
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::optional<std::int64_t> seconds(const std::string& text) {
  std::int64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
  }
  if (i == 0) return std::nullopt;
  return value;
}

}  // namespace

void RecordingIndex::add(const TrackRow& row) {
  const auto length = seconds(row.sub[device::kDuration]);
  if (row.sub[device::kTitle].empty() || !length) return;
  rows_[{folded(row, device::kTitle), folded(row, device::kArtist), folded(row, device::kAlbum)}]
      .emplace_back(*length, row.caption);
}

std::optional<std::string> RecordingIndex::find(const TrackRow& row) const {
  const auto length = seconds(row.sub[device::kDuration]);
  if (row.sub[device::kTitle].empty() || !length) return std::nullopt;
  const auto same = rows_.find(
      {folded(row, device::kTitle), folded(row, device::kArtist), folded(row, device::kAlbum)});
  if (same == rows_.end()) return std::nullopt;
  for (const auto& [other, caption] : same->second) {
    if (std::llabs(other - *length) <= 1) return caption;
  }
  return std::nullopt;
}

}  // namespace tracks
