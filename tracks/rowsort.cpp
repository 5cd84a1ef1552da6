// Sorting, filtering and duplicate selection of track rows, and the audio files of a PC folder.
#include "tracks/rowsort.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>

#include "platform/asciifold.h"
#include "platform/codepage.h"
#include "platform/fileops.h"
#include "platform/textorder.h"
#include "tracks/rowlist.h"

namespace tracks {

namespace {

namespace fs = std::filesystem;

// The text as shown, its own spelling where a Unicode tag gave one ("Über",
// not the "?ber" the player's bytes hold). Folded after the conversion: a
// CP932 trail byte may be an ASCII letter ("ア" is 83 41), and folding it
// would merge different characters.
std::string foldedText(const TrackRow& row, device::SubItem item) {
  return platform::lowerAscii(device::shownText(row.sub, item));
}

std::string orderedText(const TrackRow& row, device::SubItem item) {
  return platform::sortKey(device::shownText(row.sub, item));
}

std::string_view fileName(const TrackRow& row) {
  if (!row.pending()) return row.caption;
  const std::string_view path = row.caption;
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// (no number, digit count, digits) without leading zeros orders numerically
// at any length, and rows without a number last.
using TrackNumberKey = std::tuple<bool, std::size_t, std::string>;

TrackNumberKey trackNumberKey(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {true, 0, {}};
  text.remove_prefix(first);
  const std::size_t digits =
      std::find_if(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; }) -
      text.begin();
  if (digits == 0) return {true, 0, {}};
  std::string_view number = text.substr(0, digits);
  number.remove_prefix(std::min(number.find_first_not_of('0'), number.size()));
  return {false, number.size(), std::string(number)};
}

struct SortKey {
  std::string first;
  std::string second;
  TrackNumberKey track;
  std::string last;

  [[nodiscard]] bool operator<(const SortKey& o) const {
    return std::tie(first, second, track, last) < std::tie(o.first, o.second, o.track, o.last);
  }
};

SortKey sortKey(const TrackRow& row, SortBy by) {
  using device::kAlbum, device::kArtist, device::kTitle, device::kTrackNumber;
  switch (by) {
    case SortBy::Artist:
      return {orderedText(row, kArtist), orderedText(row, kAlbum),
              trackNumberKey(row.sub[kTrackNumber]), orderedText(row, kTitle)};
    case SortBy::Album:
      return {orderedText(row, kAlbum),
              {},
              trackNumberKey(row.sub[kTrackNumber]),
              orderedText(row, kTitle)};
    case SortBy::Title:
      return {orderedText(row, kTitle), {}, {}, {}};
    case SortBy::FileName:
      return {platform::sortKey(fileName(row)), {}, {}, {}};
  }
  return {};
}

// Whole seconds from the leading digits; none when there are no digits.
std::optional<std::int64_t> seconds(std::string_view text) {
  std::int64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<std::int64_t>(value * 10 + (text[i] - '0'),
                                   std::numeric_limits<std::int32_t>::max());
  }
  if (i == 0) return std::nullopt;
  return value;
}

using DuplicateKey = std::tuple<std::string, std::string, std::int64_t>;

std::optional<DuplicateKey> duplicateKey(const TrackRow& row) {
  if (row.sub[device::kTitle].empty()) return std::nullopt;
  const auto duration = seconds(row.sub[device::kDuration]);
  if (!duration) return std::nullopt;
  return DuplicateKey{foldedText(row, device::kTitle), foldedText(row, device::kArtist), *duration};
}

// [lower-case extension]: MPEG audio, then what the converter takes.
constexpr std::array<std::string_view, 15> kAudioExtensions = {
    ".mp3", ".mp2", ".flac", ".ogg",  ".oga", ".opus", ".m4a", ".mp4",
    ".aac", ".wav", ".aif",  ".aiff", ".wma", ".ape",  ".wv"};

bool isAudioName(const fs::path& path) {
  const std::string ext = platform::lowerAscii(path.extension().string());
  return std::find(kAudioExtensions.begin(), kAudioExtensions.end(), ext) != kAudioExtensions.end();
}

}  // namespace

void sortRows(Rows& rows, SortBy by, bool reverse) {
  std::vector<std::pair<SortKey, std::size_t>> order;
  order.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) order.emplace_back(sortKey(rows[i], by), i);
  std::stable_sort(order.begin(), order.end(), [reverse](const auto& a, const auto& b) {
    return reverse ? b.first < a.first : a.first < b.first;
  });
  Rows sorted;
  sorted.reserve(rows.size());
  for (const auto& entry : order) sorted.push_back(std::move(rows[entry.second]));
  rows = std::move(sorted);
  renumber(rows);
}

bool rowMatches(const TrackRow& row, std::string_view filterUtf8) {
  if (filterUtf8.empty()) return true;
  const std::string filter = platform::lowerAscii(filterUtf8);
  const auto has = [&filter](const std::string& text) {
    return text.find(filter) != std::string::npos;
  };
  return has(foldedText(row, device::kTitle)) || has(foldedText(row, device::kArtist)) ||
         has(foldedText(row, device::kAlbum)) || has(platform::lowerAscii(fileName(row)));
}

int selectDuplicates(Rows& rows) {
  std::vector<std::optional<DuplicateKey>> keys;
  keys.reserve(rows.size());
  std::map<DuplicateKey, int> counts;
  for (const TrackRow& row : rows) {
    keys.push_back(duplicateKey(row));
    if (keys.back()) ++counts[*keys.back()];
  }
  int selected = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].selected = keys[i] && counts[*keys[i]] > 1;
    if (rows[i].selected) ++selected;
  }
  return selected;
}

std::vector<std::string> audioFilesIn(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  // Without follow_directory_symlink a link to a folder is listed but not
  // entered, which is what keeps a link loop finite.
  for (fs::recursive_directory_iterator
           it(folder, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (path.filename().string().starts_with('.')) {
      it.disable_recursion_pending();
      continue;
    }
    if (isAudioName(path) && platform::isOrdinaryFile(path)) found.push_back(path);
  }
  std::sort(found.begin(), found.end());  // path order compares component by component
  std::vector<std::string> files;
  files.reserve(found.size());
  for (const fs::path& path : found) files.push_back(path.string());
  return files;
}

}  // namespace tracks
