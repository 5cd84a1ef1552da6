// The recordings a track list already holds, so that adding one again can be noticed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tracks/trackrow.h"

namespace tracks {

// What is known of a row's audio: the digests of the MP3 audio it is or
// became, and for a file of another format the digest of its own stream.
struct AudioIdentity {
  std::vector<std::string> mp3;
  std::string source;

  // Some digest of one is a digest of the other; an empty digest matches none.
  [[nodiscard]] bool same(const AudioIdentity& other) const;
};

// Rows are the same recording when their audio is (AudioIdentity::same); tags
// never decide. Reading the audio takes a whole file, so only rows whose
// durations lie within a second of each other are compared, whatever their
// tags (a file converted on its way may round either way), and each row's
// audio is read at most once. A row without a duration is no recording here.
class RecordingIndex {
 public:
  using Identify = std::function<AudioIdentity(const TrackRow&)>;

  explicit RecordingIndex(Identify identify);

  void add(const TrackRow& row);
  // The caption of a row added before that is the same recording; when there
  // is none, the row is added.
  [[nodiscard]] std::optional<std::string> findOrAdd(const TrackRow& row);

 private:
  struct Entry {
    TrackRow row;
    std::optional<AudioIdentity> identity;  // read when first compared
  };
  const AudioIdentity& identityOf(Entry& entry);

  Identify identify_;
  std::multimap<std::int64_t, Entry> bySeconds_;
};

}  // namespace tracks
