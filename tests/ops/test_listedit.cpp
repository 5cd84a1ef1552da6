// Rows dragged to a place of their list, and unwritten changes taken back and done again.
#include "ops/rowmoves.h"
#include "ops/undohistory.h"
#include "ops/workspacestate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/trackops.h"
#include "tests/metadata/mp3bytes.h"
#include "tests/playlists/playerdrive.h"

namespace {

using playlisttest::PlayerDrive;

// A player with TRACK001 to TRACK005 indexed in that order.
struct Player {
  PlayerDrive d;
  Player() {
    std::string index = "5\n";
    for (int n = 1; n <= 5; ++n) {
      const std::string name = "TRACK00" + std::to_string(n) + ".MP3";
      d.put("MUSIC/" + name, mp3bytes::id3v1(name) + mp3bytes::recording(3, name));
      index += name + "\n";
    }
    d.put("H2.PL", index);
  }
  ops::WorkspacePtr load() const {
    return std::make_shared<ops::Workspace>(ops::loadWorkspace(d.drive(), {false, {}}));
  }
};

// The stored rows' numbers in list order ("31245").
std::string order(const ops::Workspace& ws) {
  std::string digits;
  for (const std::string& name : ops::storedNames(ws.tracks)) digits += name[7];
  return digits;
}

void select(ops::Workspace& ws, const std::string& numbers) {
  for (tracks::TrackRow& row : ws.tracks)
    row.selected = numbers.find(row.caption[7]) != std::string::npos;
}

TEST(MoveSelectedTo, PutsTheSelectedRowsBeforeThePlaceKeepingTheirOrder) {
  struct Case {
    const char* selected;
    std::size_t position;
    const char* expected;
  };
  const Case cases[] = {
      {"4", 0, "41235"},   // up, any distance
      {"1", 5, "23451"},   // to the end
      {"1", 3, "23145"},   // down: before the row that was at 3
      {"25", 1, "12534"},  // scattered rows gather, in their order
      {"24", 1, "12435"},  // a place on a selected row: before the next unselected
      {"1", 99, "23451"},  // past the end: at the end
  };
  Player p;
  for (const Case& c : cases) {
    const ops::WorkspacePtr ws = p.load();
    select(*ws, c.selected);
    EXPECT_TRUE(ops::moveSelectedTo(*ws, ops::List::Tracks, c.position))
        << c.selected << " to " << c.position;
    EXPECT_EQ(order(*ws), c.expected) << c.selected << " to " << c.position;
    for (std::size_t i = 0; i < ws->tracks.size(); ++i)
      EXPECT_EQ(ws->tracks[i].key, static_cast<std::int32_t>(10 * i));
  }
  const ops::WorkspacePtr ws = p.load();
  select(*ws, "12");
  EXPECT_FALSE(ops::moveSelectedTo(*ws, ops::List::Tracks, 0)) << "already there";
  select(*ws, "");
  EXPECT_FALSE(ops::moveSelectedTo(*ws, ops::List::Tracks, 3)) << "nothing selected";
  EXPECT_EQ(order(*ws), "12345");
}

TEST(UndoHistory, TakesBackAndRedoesUnwrittenStepsInTurn) {
  Player p;
  ops::WorkspacePtr ws = p.load();
  ops::UndoHistory history;
  EXPECT_FALSE(history.undo(ws));

  history.record(*ws);
  ops::sortTracks(*ws, ops::SortBy::FileName, ops::SortOrder::Descending);
  history.record(*ws);
  select(*ws, "1");
  ASSERT_TRUE(ops::moveSelectedTo(*ws, ops::List::Tracks, 0));
  ASSERT_EQ(order(*ws), "15432");

  ASSERT_TRUE(history.undo(ws));
  EXPECT_EQ(order(*ws), "54321");
  ASSERT_TRUE(history.undo(ws));
  EXPECT_EQ(order(*ws), "12345");
  EXPECT_FALSE(history.canUndo(*ws));
  ASSERT_TRUE(history.redo(ws));
  ASSERT_TRUE(history.redo(ws));
  EXPECT_EQ(order(*ws), "15432");
  EXPECT_FALSE(history.redo(ws));

  // A new change after an undo drops what could have been redone.
  ASSERT_TRUE(history.undo(ws));
  history.record(*ws);
  EXPECT_FALSE(history.canRedo(*ws));
}

TEST(UndoHistory, NeverTakesBackWhatTheDriveHolds) {
  Player p;
  ops::WorkspacePtr ws = p.load();
  ops::UndoHistory history;
  history.record(*ws);
  ops::sortTracks(*ws, ops::SortBy::FileName, ops::SortOrder::Descending);
  ASSERT_EQ(ops::writeTracks(*ws, {}).message(), "");
  ASSERT_EQ(p.d.get("H2.PL"),
            "5\nTRACK005.MP3\nTRACK004.MP3\nTRACK003.MP3\nTRACK002.MP3\nTRACK001.MP3\n");

  EXPECT_FALSE(history.canUndo(*ws));
  EXPECT_FALSE(history.undo(ws));
  EXPECT_EQ(order(*ws), "54321");

  // Steps kept after the write still go back as far as the write.
  history.record(*ws);
  select(*ws, "1");
  ASSERT_TRUE(ops::moveSelectedTo(*ws, ops::List::Tracks, 0));
  ASSERT_TRUE(history.undo(ws));
  EXPECT_EQ(order(*ws), "54321");
  EXPECT_FALSE(history.undo(ws));
}

}  // namespace
