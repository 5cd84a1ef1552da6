// Selected rows moved to a place of their list, keys renumbered as the moves of UP and DOWN leave
// them.
#include "ops/rowmoves.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "ops/workspacestate.h"
#include "tracks/rowlist.h"

namespace ops {

bool moveSelectedTo(Workspace& ws, List list, std::size_t position) {
  tracks::Rows& rows = rowsOf(ws, list);
  position = std::min(position, rows.size());
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Unselected rows above the place, the selected ones, then the rest: each part keeps its order.
  const auto part = [&](std::size_t i) { return rows[i].selected ? 1 : (i < position ? 0 : 2); };
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return part(a) < part(b); });
  if (std::is_sorted(order.begin(), order.end())) return false;
  tracks::Rows moved;
  moved.reserve(rows.size());
  for (const std::size_t i : order) moved.push_back(std::move(rows[i]));
  rows = std::move(moved);
  tracks::renumber(rows);
  return true;
}

}  // namespace ops
