// Edit > Kill and Edit > Play on the track list and the playlist view.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tracks/trackfixture.h"
#include "tracks/play.h"
#include "tracks/trackkill.h"

namespace {

namespace fs = std::filesystem;
using trackstest::PlayerDrive;
using trackstest::row;

// One row for killSelected, together with what must follow: whether it leaves the list, and
// whether the device's MUSIC and INFO copies remain.
struct KillCase {
  const char* what;
  tracks::TrackRow row;
  bool trackListRow;  // else a playlist-view row
  bool writeProtect;  // the device's track file is read-only
  bool leavesList;
  bool deviceFilesRemain;  // MUSIC and INFO copies of TRACK001.MP3
};

TEST(KillSelected, StoredPendingAndPlaylistRows) {
  // The second argument of row marks a pending row and the third a selected one. Only a selected
  // stored track-list row deletes the device copies, which are found whatever case the row spells
  // them in. A read-only or absent track file keeps the row and lists it in report.kept. Pending
  // rows and every playlist-view row leave the list but touch no device file.
  const KillCase cases[] = {
      {"stored, selected", row("TRACK001.MP3", false, true), true, false, true, false},
      {"stored, not selected", row("TRACK001.MP3", false, false), true, false, false, true},
      {"stored, write-protected", row("TRACK001.MP3", false, true), true, true, false, true},
      {"stored, track file missing", row("TRACK002.MP3", false, true), true, false, false, true},
      {"stored, other case on the drive", row("track001.mp3", false, true), true, false, true,
       false},
      {"pending", row("TRACK001.MP3", true, true), true, false, true, true},
      {"playlist view", row("TRACK001.MP3", true, true), false, false, true, true},
      {"playlist view, stored marker", row("TRACK001.MP3", false, true), false, false, true, true},
  };
  for (const KillCase& c : cases) {
    PlayerDrive d;
    d.put("MUSIC/TRACK001.MP3", "track");
    d.put("INFO/TRACK001.MP3", "label");
    if (c.writeProtect) fs::permissions(d.root() / "MUSIC/TRACK001.MP3", fs::perms::owner_read);
    // The row under test sits between two unselected stored rows; their captions at front and back
    // show that the survivors keep their order.
    tracks::Rows rows{row("TRACK005.MP3", false), c.row, row("TRACK006.MP3", false)};

    const tracks::KillReport report = tracks::killSelected(rows, d.drive(), c.trackListRow);

    EXPECT_EQ(rows.size(), c.leavesList ? 2u : 3u) << c.what;
    EXPECT_EQ(report.removed, c.leavesList ? 1 : 0) << c.what;
    EXPECT_EQ(rows.front().caption, "TRACK005.MP3") << c.what;
    EXPECT_EQ(rows.back().caption, "TRACK006.MP3") << c.what;
    EXPECT_EQ(d.has("MUSIC/TRACK001.MP3"), c.deviceFilesRemain) << c.what;
    EXPECT_EQ(d.has("INFO/TRACK001.MP3"), c.deviceFilesRemain) << c.what;
    // A selected row that stays in the list counts as exactly one entry in report.kept.
    const bool failedDelete = c.row.selected && !c.leavesList;
    EXPECT_EQ(report.kept.size(), failedDelete ? 1u : 0u) << c.what;
  }
}

// Removing the first row leaves the other keys at 20 and 30 rather than closing the gap.
TEST(KillSelected, KeysAreNotRenumbered) {
  PlayerDrive d;
  tracks::Rows rows{row("a", true, true), row("b", true), row("c", true)};
  rows[1].key = 20;
  rows[2].key = 30;
  (void)tracks::killSelected(rows, d.drive(), true);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].key, 20);
  EXPECT_EQ(rows[1].key, 30);
}

// With no INFO copy on the drive, the row still counts as removed and its MUSIC copy goes.
TEST(KillSelected, MissingLabelStillRemovesTheTrack) {
  PlayerDrive d;
  d.put("MUSIC/TRACK001.MP3", "track");
  tracks::Rows rows{row("TRACK001.MP3", false, true)};
  EXPECT_EQ(tracks::killSelected(rows, d.drive(), true).removed, 1);
  EXPECT_TRUE(rows.empty());
  EXPECT_FALSE(d.has("MUSIC/TRACK001.MP3"));
}

struct PlayCase {
  const char* what;
  tracks::TrackRow row;
  bool trackList;
  std::vector<std::string> expected;  // "@" stands for the drive's root
};

// A pending track-list row plays its PC path. A stored row, or any playlist-view row, plays the
// MUSIC copy under the drive root, spelled as the drive spells it. Unselected rows, and names
// holding a separator or .., give no path.
TEST(PlayPaths, PendingOpensThePcFileOthersTheDeviceCopy) {
  PlayerDrive d;
  d.put("MUSIC/TRACK001.MP3", "track");
  const std::string root = d.root().string();
  const PlayCase cases[] = {
      {"pending track-list row", row("/home/u/a.mp3", true, true), true, {"/home/u/a.mp3"}},
      {"stored track-list row",
       row("TRACK001.MP3", false, true),
       true,
       {root + "/MUSIC/TRACK001.MP3"}},
      {"playlist-view row", row("TRACK001.MP3", true, true), false, {root + "/MUSIC/TRACK001.MP3"}},
      {"found in the drive's own case",
       row("track001.mp3", false, true),
       true,
       {root + "/MUSIC/TRACK001.MP3"}},
      {"not selected", row("TRACK001.MP3", false, false), true, {}},
      {"name with a separator", row("..\\TRACK001.MP3", false, true), true, {}},
      {"name with a slash in the view", row("../../etc/passwd", true, true), false, {}},
      {"dot-dot", row("..", false, true), true, {}},
  };
  for (const PlayCase& c : cases) {
    std::vector<std::string> got;
    // {c.row} builds a one-row list, so got holds that row's path or nothing.
    for (const fs::path& p : tracks::playPaths({c.row}, d.drive(), c.trackList)) {
      got.push_back(p.string());
    }
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

// Unselected rows are skipped and the rest keep list order. The PC paths are returned even though
// neither file exists.
TEST(PlayPaths, SelectedRowsInListOrder) {
  PlayerDrive d;
  const tracks::Rows rows{row("/pc/b.mp3", true, true), row("TRACK002.MP3", false, false),
                          row("/pc/a.mp3", true, true)};
  const auto paths = tracks::playPaths(rows, d.drive(), true);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], fs::path("/pc/b.mp3"));
  EXPECT_EQ(paths[1], fs::path("/pc/a.mp3"));
}

}  // namespace
