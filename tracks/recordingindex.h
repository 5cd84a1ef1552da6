// The recordings a track list already holds, so that adding one again can be noticed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tracks/trackrow.h"

namespace tracks {

// Rows are the same recording when title, artist and album (as shown, ASCII
// case folded) are equal and their durations lie within a second of each
// other: a file converted on its way to the player may round either way. A
// row without a title or a duration is no recording here.
class RecordingIndex {
 public:
  void add(const TrackRow& row);
  // The caption of a row added before that is the same recording.
  [[nodiscard]] std::optional<std::string> find(const TrackRow& row) const;

 private:
  using Names = std::tuple<std::string, std::string, std::string>;
  std::map<Names, std::vector<std::pair<std::int64_t, std::string>>> rows_;
};

}  // namespace tracks
