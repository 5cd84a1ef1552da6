// Ordering of a list's rows by their keys, and the moves of selected rows.
#include "tracks/rowlist.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace tracks {

namespace {

// Each row's new key from its position p: 10p + (selected ? onSelected : onOther).
// The offsets are chosen so a selected row passes exactly one unselected
// neighbour and never another selected row.
void shiftSelected(Rows& rows, std::int32_t onSelected, std::int32_t onOther) {
  for (std::size_t p = 0; p < rows.size(); ++p) {
    const auto base = static_cast<std::int32_t>(10 * p);
    rows[p].key = base + (rows[p].selected ? onSelected : onOther);
  }
  sortByKey(rows);
  renumber(rows);
}

}  // namespace

void sortByKey(Rows& rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TrackRow& a, const TrackRow& b) { return a.key < b.key; });
}

void renumber(Rows& rows) {
  for (std::size_t p = 0; p < rows.size(); ++p) rows[p].key = static_cast<std::int32_t>(10 * p);
}

void appendRow(Rows& rows, TrackRow row) {
  row.key = static_cast<std::int32_t>(10 * (rows.size() + 1));
  const auto byKey = [](const TrackRow& a, const TrackRow& b) { return a.key < b.key; };
  // Where the sort after a push would put it, without sorting at each of a thousand adds.
  if (std::is_sorted(rows.begin(), rows.end(), byKey)) {
    rows.insert(std::upper_bound(rows.begin(), rows.end(), row, byKey), std::move(row));
    return;
  }
  rows.push_back(std::move(row));
  sortByKey(rows);
}

bool moveSelectedUp(Rows& rows) {
  if (rows.empty()) return false;
  renumber(rows);
  if (rows.front().selected) return false;
  shiftSelected(rows, -7, 5);
  return true;
}

bool moveSelectedDown(Rows& rows) {
  if (rows.empty() || rows.back().selected) return false;
  renumber(rows);
  shiftSelected(rows, 5, -7);
  return true;
}

}  // namespace tracks
