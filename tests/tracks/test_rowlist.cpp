// Ordering keys and the UP / DOWN moves of the track list and the playlist view.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tracks/trackfixture.h"
#include "tracks/rowlist.h"

namespace {

using trackstest::row;

// Rows named by the letters of names; those in selected are selected. With
// loaded, every key is 0 as after a reload; otherwise keys are 10 x position.
tracks::Rows makeRows(const std::string& names, const std::string& selected, bool loaded) {
  tracks::Rows rows;
  for (std::size_t i = 0; i < names.size(); ++i) {
    tracks::TrackRow r =
        row(std::string(1, names[i]), false, selected.find(names[i]) != std::string::npos);
    // Keys 10 x position match what every move leaves, so a case can be checked against
    // renumbering as well as order.
    r.key = loaded ? 0 : static_cast<std::int32_t>(10 * i);
    rows.push_back(r);
  }
  return rows;
}

std::string order(const tracks::Rows& rows) {
  std::string out;
  for (const auto& r : rows) out += r.caption;
  return out;
}

struct MoveCase {
  const char* what;
  bool up;
  const char* selected;
  const char* expected;
  bool moved;
};

// A move is all or nothing: UP with A and C selected moves neither, since A cannot rise. In a
// selected run only the row at its front passes the unselected neighbour: UP B C gives BACD. UP
// with nothing selected still returns true, leaving the order as it was.
constexpr MoveCase kMoves[] = {
    {"UP C", true, "C", "ACBD", true},
    {"UP first row selected", true, "A", "ABCD", false},
    {"UP first and another selected", true, "AC", "ABCD", false},
    {"UP B and D", true, "BD", "BADC", true},
    {"UP run B C: only B passes A", true, "BC", "BACD", true},
    {"UP nothing selected", true, "", "ABCD", true},
    {"DOWN B", false, "B", "ACBD", true},
    {"DOWN last row selected", false, "D", "ABCD", false},
    {"DOWN run B C: only C passes D", false, "BC", "ABDC", true},
    {"DOWN A and C", false, "AC", "BADC", true},
};

TEST(RowList, MovesSelectedRows) {
  // Each case runs twice, from keys 0, 10, 20, 30 and from all keys 0, since the result must not
  // depend on the keys.
  for (bool loaded : {false, true}) {
    for (const MoveCase& c : kMoves) {
      const std::string label = std::string(c.what) + (loaded ? " (all keys 0 after load)" : "");
      tracks::Rows rows = makeRows("ABCD", c.selected, loaded);
      const bool moved = c.up ? tracks::moveSelectedUp(rows) : tracks::moveSelectedDown(rows);
      EXPECT_EQ(order(rows), c.expected) << label;
      EXPECT_EQ(moved, c.moved) << label;
      if (!c.moved) continue;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        // Every move that returns true renumbers the keys to 10 x position, even from all keys 0.
        EXPECT_EQ(rows[i].key, static_cast<std::int32_t>(10 * i)) << label << ": renumbered";
      }
    }
  }
}

TEST(RowList, EmptyListDoesNothing) {
  tracks::Rows rows;
  EXPECT_FALSE(tracks::moveSelectedUp(rows));
  EXPECT_FALSE(tracks::moveSelectedDown(rows));
}

struct AppendCase {
  const char* what;
  std::vector<std::int32_t> keys;  // of rows A, B, ... before the append
  const char* expected;
  std::int32_t newKey;
};

// The new key is (count + 1) x 10: after three rows it is 40, into an empty list 10. The rows are
// then sorted stably, so a new key that ties an older one goes after it, and one that undercuts
// goes before the larger key: keys 30, 40 give ANB.
TEST(RowList, AppendGivesCountTimesTenAndSortsStably) {
  const AppendCase cases[] = {
      {"after three loaded rows", {0, 0, 0}, "ABCN", 40},
      {"into an empty list", {}, "N", 10},
      // After deletions keys are not renumbered: the new key can tie or undercut.
      {"ties an older key: after it", {20, 30}, "ABN", 30},
      {"undercuts an older key", {30, 40}, "ANB", 30},
  };
  for (const AppendCase& c : cases) {
    tracks::Rows rows;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      tracks::TrackRow r = row(std::string(1, static_cast<char>('A' + i)), false);
      r.key = c.keys[i];
      rows.push_back(r);
    }
    tracks::appendRow(rows, row("N", true));
    EXPECT_EQ(order(rows), c.expected) << c.what;
    for (const auto& r : rows) {
      if (r.caption == "N") {
        EXPECT_EQ(r.key, c.newKey) << c.what;
      }
    }
  }
}

TEST(RowList, SortKeepsEqualKeysInOrder) {
  tracks::Rows rows = makeRows("ABCDE", "", true);
  // Keys become A 0, B 5, C 0, D -3, E 0, so a stable sort gives D, then A C E in their old order,
  // then B.
  rows[1].key = 5;
  rows[3].key = -3;
  tracks::sortByKey(rows);
  EXPECT_EQ(order(rows), "DACEB");
}

}  // namespace
