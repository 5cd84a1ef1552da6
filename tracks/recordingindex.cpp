// Recordings proposed by their length and decided by their audio.
#include "tracks/recordingindex.h"

#include <algorithm>
#include <utility>

#include "device/subitems.h"

namespace tracks {

namespace {

std::optional<std::int64_t> seconds(const std::string& text) {
  std::int64_t value = 0;
  std::size_t i = 0;
  // Only the leading digits are read, at most nine, so the value stays below 10^9: "215 s" gives
  // 215, while "" or "x" gives none.
  for (; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
  }
  if (i == 0) return std::nullopt;
  return value;
}

}  // namespace

bool AudioIdentity::same(const AudioIdentity& other) const {
  // A shared non-empty source digest decides at once; two all-empty identities never match.
  if (!source.empty() && source == other.source) return true;
  return std::any_of(mp3.begin(), mp3.end(), [&other](const std::string& digest) {
    return !digest.empty() &&
           std::find(other.mp3.begin(), other.mp3.end(), digest) != other.mp3.end();
  });
}

RecordingIndex::RecordingIndex(Identify identify) : identify_(std::move(identify)) {}

const AudioIdentity& RecordingIndex::identityOf(Entry& entry) {
  // The reference stays valid because multimap nodes never move.
  if (!entry.identity) entry.identity = identify_(entry.row);
  return *entry.identity;
}

void RecordingIndex::add(const TrackRow& row) {
  const auto length = seconds(row.sub[device::kDuration]);
  // A row whose duration has no leading digits is never indexed.
  if (length) bySeconds_.emplace(*length, Entry{row, std::nullopt});
}

std::optional<std::string> RecordingIndex::findOrAdd(const TrackRow& row) {
  const auto length = seconds(row.sub[device::kDuration]);
  if (!length) return std::nullopt;
  Entry candidate{row, std::nullopt};
  // The range holds keys length-1 through length+1: for 200, rows at 199, 200 and 201 are
  // compared.
  const auto last = bySeconds_.upper_bound(*length + 1);
  for (auto it = bySeconds_.lower_bound(*length - 1); it != last; ++it) {
    // The candidate's audio is read only when a neighbour exists, and it is cached in the entry
    // that is then stored.
    if (identityOf(candidate).same(identityOf(it->second))) return it->second.row.caption;
  }
  bySeconds_.emplace(*length, std::move(candidate));
  return std::nullopt;
}

}  // namespace tracks
