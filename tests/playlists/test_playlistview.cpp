// The playlist view: showing a playlist, taking it back into its slot, drops and the playlist
// write.
#include <gtest/gtest.h>

#include "device/subitems.h"
#include "playlists/catalogue.h"
#include "playlists/playlistview.h"
#include "tests/metadata/mp3bytes.h"
#include "tests/playlists/playerdrive.h"
#include "tracks/pending.h"
#include "tracks/trackwriter.h"

namespace {

using playlisttest::PlayerDrive;

std::vector<std::string> captions(const tracks::Rows& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.caption);
  return out;
}

// Row keys in order; shown and dropped rows get keys in steps of 10.
std::vector<std::int32_t> keys(const tracks::Rows& rows) {
  std::vector<std::int32_t> out;
  for (const auto& row : rows) out.push_back(row.key);
  return out;
}

// A row already on the device, which dropRows may copy; the title lets a test see that sub-items
// were copied.
tracks::TrackRow storedRow(const std::string& caption, const std::string& title, bool selected) {
  tracks::TrackRow row;
  row.caption = caption;
  row.sub[device::kTitle] = title;
  row.sub[device::kStatus] = device::kStoredMarker;
  row.selected = selected;
  return row;
}

// A(LIST001: TRACK001), B(LIST002: TRACK002) and tracks 1 to 4 on the drive.
struct TwoPlaylists {
  PlayerDrive player;
  playlists::Catalogue cat;
  tracks::Rows view;

  TwoPlaylists() {
    for (const char* t : {"TRACK001.MP3", "TRACK002.MP3", "TRACK003.MP3", "TRACK004.MP3"})
      player.addTrack(t);
    player.addPlaylist(1, "A", {"TRACK001.MP3"});
    player.addPlaylist(2, "B", {"TRACK002.MP3"});
    player.writeRootList({1, 2});
    playlists::loadCatalogue(cat, player.drive());
  }
};

TEST(ShowPlaylist, RowsForExistingTracksWithPendingMarkerAndKeys) {
  PlayerDrive player;
  player.addTrack("TRACK001.MP3");
  player.addTrack("TRACK002.MP3");
  playlists::Catalogue cat;
  cat.names = {"A"};
  cat.PlaylistPath[0] = "e:\\PLAYLIST\\LIST001.PL";
  // One missing track, one entry that is not a plain name and a repeated track: the view keeps the
  // three existing plain entries, the repeat included.
  cat.PlaylistEntries[0] = {"TRACK002.MP3", "TRACK009.MP3", "..\\MUSIC\\TRACK001.MP3",
                            "TRACK001.MP3", "TRACK002.MP3"};

  const tracks::Rows view = playlists::showPlaylist(cat, 0, player.drive());
  EXPECT_EQ(captions(view),
            (std::vector<std::string>{"TRACK002.MP3", "TRACK001.MP3", "TRACK002.MP3"}));
  // Keys count up in steps of 10 over the kept rows only.
  EXPECT_EQ(keys(view), (std::vector<std::int32_t>{10, 20, 30}));
  for (const auto& row : view) {
    EXPECT_TRUE(row.pending()) << row.caption;
    EXPECT_FALSE(row.selected) << row.caption;
  }
  // Row -1 shows no playlist.
  EXPECT_TRUE(playlists::showPlaylist(cat, -1, player.drive()).empty());
}

enum class Then { SelectB, Write, Reload };

struct TakeCase {
  const char* what;
  Then then;
  std::vector<std::string> slotA;
  std::string fileA;
  std::vector<std::string> viewAfter;
};

TEST(PlaylistView, TakenIntoItsSlotOnSelectionAndOnWrite) {
  // In each case A is shown and TRACK003.MP3 is dropped first; what follows decides whether the
  // view reaches A's slot, A's file, both or neither.
  const std::vector<TakeCase> cases = {
      {"selecting B keeps A's rows in memory only",
       Then::SelectB,
       {"TRACK001.MP3", "TRACK003.MP3"},
       "1\nTRACK001.MP3\n",
       {"TRACK002.MP3"}},
      {"writing takes the view into A and writes it",
       Then::Write,
       {"TRACK001.MP3", "TRACK003.MP3"},
       "2\nTRACK001.MP3\nTRACK003.MP3\n",
       {"TRACK001.MP3", "TRACK003.MP3"}},
      {"a reload discards what was not taken",
       Then::Reload,
       {"TRACK001.MP3"},
       "1\nTRACK001.MP3\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TwoPlaylists t;
    playlists::selectPlaylist(t.cat, t.view, 0, t.player.drive());
    ASSERT_EQ(captions(t.view), std::vector<std::string>{"TRACK001.MP3"});
    // The dropped row is stored and selected, so dropRows appends it.
    ASSERT_TRUE(playlists::dropRows(t.view, {storedRow("TRACK003.MP3", "three", true)}));

    switch (c.then) {
      case Then::SelectB:
        playlists::selectPlaylist(t.cat, t.view, 1, t.player.drive());
        break;
      case Then::Write:
        EXPECT_TRUE(playlists::writePlaylists(t.cat, t.view, t.player.drive()));
        // B's file is written from its own slot, untouched by A's view.
        EXPECT_EQ(t.player.get("PLAYLIST/LIST002.PL"), "1\nTRACK002.MP3\n");
        break;
      case Then::Reload:
        playlists::loadCatalogue(t.cat, t.player.drive());
        t.view.clear();  // the reload empties the view
        break;
    }
    EXPECT_EQ(t.cat.PlaylistEntries[0], c.slotA);
    EXPECT_EQ(t.player.get("PLAYLIST/LIST001.PL"), c.fileA);
    EXPECT_EQ(captions(t.view), c.viewAfter);
  }
}

TEST(PlaylistView, SelectingNothingShowsNothing) {
  TwoPlaylists t;
  playlists::selectPlaylist(t.cat, t.view, 1, t.player.drive());
  t.view.clear();  // Kill of every view row
  // Selecting -1 still takes the emptied view into slot 1 before clearing the selection.
  playlists::selectPlaylist(t.cat, t.view, -1, t.player.drive());
  EXPECT_TRUE(t.cat.PlaylistEntries[1].empty());
  EXPECT_EQ(t.cat.ShownPlaylist, -1);
  EXPECT_EQ(t.cat.selected, -1);
  EXPECT_TRUE(t.view.empty());
  EXPECT_TRUE(t.cat.selectedSinceLoad) << "any click enables the buttons";
}

TEST(WritePlaylists, DropsMissingTracksFromEveryFile) {
  PlayerDrive player;
  player.addTrack("TRACK001.MP3");
  player.addTrack("TRACK002.MP3");
  player.addPlaylist(1, "A", {"TRACK001.MP3", "TRACK009.MP3"});
  player.addPlaylist(2, "B", {"TRACK008.MP3", "TRACK002.MP3"});
  player.writeRootList({1, 2});
  playlists::Catalogue cat;
  tracks::Rows view;
  playlists::loadCatalogue(cat, player.drive());
  playlists::selectPlaylist(cat, view, 0, player.drive());
  // Entries missing at the load are gone; the slot of a playlist not shown is written as loaded.
  std::filesystem::remove(player.root() / "MUSIC" / "TRACK002.MP3");
  ASSERT_TRUE(playlists::writePlaylists(cat, view, player.drive()));
  EXPECT_EQ(player.get("PLAYLIST/LIST001.PL"), "1\nTRACK001.MP3\n");
  // TRACK008.MP3 was missing at the load; TRACK002.MP3 was removed later and is still written.
  EXPECT_EQ(player.get("PLAYLIST/LIST002.PL"), "1\nTRACK002.MP3\n");
  EXPECT_EQ(player.get("ROOT.PL"), "2,2\n\\LIST001.PL\n\\LIST002.PL\n") << "not touched";
}

TEST(WritePlaylists, ReportsAFileItCannotWrite) {
  TwoPlaylists t;
  // A folder where the playlist file should be: its write fails, the other still happens.
  std::filesystem::remove(t.player.root() / "PLAYLIST" / "LIST001.PL");
  std::filesystem::create_directories(t.player.root() / "PLAYLIST" / "LIST001.PL" / "x");
  // A change to slot 1 that must still reach LIST002.PL after the LIST001.PL write fails.
  t.cat.PlaylistEntries[1].push_back("TRACK004.MP3");
  EXPECT_FALSE(playlists::writePlaylists(t.cat, t.view, t.player.drive()));
  EXPECT_EQ(t.player.get("PLAYLIST/LIST002.PL"), "2\nTRACK002.MP3\nTRACK004.MP3\n");
}

struct DropCase {
  const char* what;
  std::vector<bool> selection;  // over the source rows below
  bool appended;
  std::vector<std::string> view;
  // Expected keys: new rows continue after the view's last key, 10, in steps of 10.
  std::vector<std::int32_t> keys;
};

TEST(DropRows, AppendsCopiesOfSelectedStoredRows) {
  const std::vector<DropCase> cases = {
      {"two selected rows",
       {false, true, false, true},
       true,
       {"TRACK001.MP3", "TRACK005.MP3", "TRACK006.MP3"},
       {10, 20, 30}},
      {"nothing selected", {false, false, false, false}, false, {"TRACK001.MP3"}, {10}},
      {"a pending row names a PC file, not a track",
       {false, false, true, false},
       false,
       {"TRACK001.MP3"},
       {10}},
      {"the first row only",
       {true, false, false, false},
       true,
       {"TRACK001.MP3", "TRACK004.MP3"},
       {10, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tracks::Rows source = {
        storedRow("TRACK004.MP3", "four", false), storedRow("TRACK005.MP3", "five", false),
        storedRow("/home/u/song.mp3", "pc", false), storedRow("TRACK006.MP3", "six", false)};
    // Row 2 is pending, a file still on the PC, so it is never appended even when selected.
    source[2].sub[device::kStatus] = device::kPendingMarker;
    for (std::size_t i = 0; i < source.size(); ++i) source[i].selected = c.selection[i];
    tracks::Rows view = {storedRow("TRACK001.MP3", "one", true)};
    // The view's own row is pending with key 10, and dropped rows follow it.
    view[0].sub[device::kStatus] = device::kPendingMarker;
    view[0].key = 10;

    EXPECT_EQ(playlists::dropRows(view, source), c.appended);
    EXPECT_EQ(captions(view), c.view);
    EXPECT_EQ(keys(view), c.keys);
    // Dropped copies are pending and unselected in the view, whatever the source rows said.
    for (std::size_t i = 1; i < view.size(); ++i) {
      EXPECT_TRUE(view[i].pending()) << view[i].caption;
      EXPECT_FALSE(view[i].selected) << view[i].caption;
      EXPECT_FALSE(view[i].sub[device::kTitle].empty()) << "sub-items copied";
    }
  }
}

struct AcceptCase {
  const char* what;
  bool select;
  bool reloadAfter;
  bool accepted;
};

TEST(DropRows, AcceptedOnlyAfterASelectionSinceTheLoad) {
  const std::vector<AcceptCase> cases = {
      {"right after the load", false, false, false},
      {"after a selection", true, false, true},
      {"after a selection and a reload", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TwoPlaylists t;
    // A selection sets selectedSinceLoad and the next load clears it again.
    if (c.select) playlists::selectPlaylist(t.cat, t.view, 0, t.player.drive());
    if (c.reloadAfter) playlists::loadCatalogue(t.cat, t.player.drive());
    EXPECT_EQ(t.cat.selectedSinceLoad, c.accepted);
  }
}

// The road of one track, headless: dropped files are written first, and their
// device names reach the playlist file and come back after a reload.
TEST(DropRows, PendingRowsAreWrittenFirstAndAppendedByDeviceName) {
  PlayerDrive player;
  player.addTrack("TRACK001.MP3");
  player.addTrack("TRACK003.MP3");
  // The track index H2.PL already lists tracks 1 and 3, the device names in use.
  player.put("H2.PL", "2\nTRACK001.MP3\nTRACK003.MP3\n");
  player.addPlaylist(1, "A", {"TRACK001.MP3"});
  player.writeRootList({1});
  const auto pcFile = [&player](const char* name) {
    const auto path = player.outside() / name;
    testsupport::writeFile(path, mp3bytes::frames(3));
    return path.string();
  };

  tracks::Rows trackList(2);
  trackList[0].caption = "TRACK001.MP3";
  trackList[1].caption = "TRACK003.MP3";
  for (tracks::TrackRow& stored : trackList) stored.sub[device::kStatus] = device::kStoredMarker;
  // Two PC files become pending rows 2 and 3, which are then selected for the drop.
  ASSERT_TRUE(tracks::AddPendingTrack(trackList, pcFile("one.mp3")));
  ASSERT_TRUE(tracks::AddPendingTrack(trackList, pcFile("two.mp3")));
  trackList[2].selected = true;
  trackList[3].selected = true;
  playlists::Catalogue cat;
  tracks::Rows view;
  playlists::loadCatalogue(cat, player.drive());
  playlists::selectPlaylist(cat, view, 0, player.drive());

  // Writing the pending tracks first gives them device names, here TRACK002.MP3 and TRACK004.MP3,
  // alongside the names already in use.
  const auto report = tracks::writePendingTracks(trackList, player.drive(), {});
  ASSERT_EQ(report.written, 2) << report.message();
  ASSERT_TRUE(cat.selectedSinceLoad);
  // The drop now finds stored rows with device names, so it appends them instead of skipping
  // pending rows.
  ASSERT_TRUE(playlists::dropRows(view, trackList));
  EXPECT_EQ(captions(view),
            (std::vector<std::string>{"TRACK001.MP3", "TRACK002.MP3", "TRACK004.MP3"}));
  EXPECT_EQ(keys(view), (std::vector<std::int32_t>{10, 20, 30}));
  for (const auto& row : view) EXPECT_TRUE(row.pending()) << row.caption;

  ASSERT_TRUE(playlists::writePlaylists(cat, view, player.drive()));
  EXPECT_EQ(player.get("PLAYLIST/LIST001.PL"), "3\nTRACK001.MP3\nTRACK002.MP3\nTRACK004.MP3\n");
  EXPECT_EQ(player.get("MUSIC/TRACK004.MP3"), mp3bytes::frames(3));
  // The reload reads the entries back from LIST001.PL, and all three exist as tracks.
  playlists::loadCatalogue(cat, player.drive());
  EXPECT_EQ(cat.PlaylistEntries[0],
            (std::vector<std::string>{"TRACK001.MP3", "TRACK002.MP3", "TRACK004.MP3"}));
}

}  // namespace
