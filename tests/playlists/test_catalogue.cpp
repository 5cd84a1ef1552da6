// The catalogue: loading the root list, New, Replace, Kill, UP and DOWN on a temporary drive.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "device/indexfile.h"
#include "device/labelfile.h"
#include "device/labelfont.h"
#include "playlists/catalogue.h"
#include "playlists/playlistview.h"
#include "tests/playlists/playerdrive.h"
#include "tracks/trackwriter.h"

namespace {

using playlisttest::listFile;
using playlisttest::PlayerDrive;
namespace fs = std::filesystem;

// Slot file names as the catalogue derives them from PlaylistPath, for slots 0 to count() - 1
// only.
std::vector<std::string> fileNames(const playlists::Catalogue& cat) {
  std::vector<std::string> names;
  for (int slot = 0; slot < cat.count(); ++slot)
    names.push_back(playlists::fileNameOf(cat.PlaylistPath[slot]));
  return names;
}

// Every path below folder, relative to it. The error_code form yields an empty set instead of
// throwing when the folder is missing. It is compared before and after a refused New to show that
// nothing was written.
std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
    names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

// Root list bytes for any file names, in the same form as PlayerDrive::writeRootList, so whole
// files can be compared.
std::string rootListOf(const std::vector<std::string>& files) {
  std::string bytes = std::to_string(files.size()) + "," + std::to_string(files.size()) + "\n";
  for (const auto& file : files) bytes += "\\" + file + "\n";
  return bytes;
}

// ---------------------------------------------------------------- loading

struct LoadCase {
  const char* what;
  const char* rootList;  // nullptr: no root list on the drive
  // Playlist numbers whose label file is left off the drive.
  std::vector<int> withoutLabel;
  // Expected row names, one per loaded slot, in order.
  std::vector<std::string> names;
  std::vector<std::string> files;
};

TEST(LoadCatalogue, RootListShapes) {
  // Eighteen usable lines, LIST001.PL to LIST018.PL, two more than the catalogue takes.
  const std::string eighteen = [] {
    std::string bytes = "18,18\n";
    for (int n = 1; n <= 18; ++n) bytes += "\\" + listFile(n) + ".PL\n";
    return bytes;
  }();
  const std::vector<std::string> first16Names = {"P1",  "P2",  "P3",  "P4",  "P5",  "P6",
                                                 "P7",  "P8",  "P9",  "P10", "P11", "P12",
                                                 "P13", "P14", "P15", "P16"};
  std::vector<std::string> first16Files;
  for (int n = 1; n <= 16; ++n) first16Files.push_back(listFile(n) + ".PL");

  // In the plain-name case, the lines "\..\..\x", "\a/b", "\..", "\" and "\c:x" are each refused,
  // leaving LIST002.PL alone. In the count case, "2,7" reads two lines, so LIST003.PL stays out.
  const std::vector<LoadCase> cases = {
      {"a line without backslash uses up a line but takes no slot",
       "3,3\n\\LIST001.PL\nLIST002.PL\n\\LIST003.PL\n",
       {},
       {"P1", "P3"},
       {"LIST001.PL", "LIST003.PL"}},
      {"a missing label shows the file name and keeps rows and slots in step",
       "3,3\n\\LIST001.PL\n\\LIST002.PL\n\\LIST003.PL\n",
       {2},
       {"P1", "LIST002.PL", "P3"},
       {"LIST001.PL", "LIST002.PL", "LIST003.PL"}},
      {"names that are not plain take no slot",
       "6,6\n\\..\\..\\x\n\\a/b\n\\..\n\\\n\\LIST002.PL\n\\c:x\n",
       {},
       {"P2"},
       {"LIST002.PL"}},
      {"more than 16 usable lines load the first 16",
       eighteen.c_str(),
       {},
       first16Names,
       first16Files},
      {"only the count before the comma counts",
       "2,7\n\\LIST001.PL\n\\LIST002.PL\n\\LIST003.PL\n",
       {},
       {"P1", "P2"},
       {"LIST001.PL", "LIST002.PL"}},
      {"a count without comma", "1\n\\LIST003.PL\n", {}, {"P3"}, {"LIST003.PL"}},
      {"no root list", nullptr, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerDrive player;
    // All 18 playlists exist on each drive, so only the root list decides which of them load.
    for (int n = 1; n <= 18; ++n) {
      const bool labelled =
          std::find(c.withoutLabel.begin(), c.withoutLabel.end(), n) == c.withoutLabel.end();
      player.addPlaylist(n, labelled ? "P" + std::to_string(n) : "");
    }
    if (c.rootList != nullptr) player.put("ROOT.PL", c.rootList);

    playlists::Catalogue cat;
    // Values left over from an earlier use, set so the test can see the load reset the selection
    // and the shown playlist to -1.
    cat.selected = 2;
    cat.ShownPlaylist = 1;
    playlists::loadCatalogue(cat, player.drive());
    EXPECT_EQ(cat.names, c.names);
    EXPECT_EQ(fileNames(cat), c.files);
    for (int slot = 0; slot < cat.count(); ++slot)
      EXPECT_EQ(cat.PlaylistPath[slot], "e:\\PLAYLIST\\" + c.files[slot]);
    EXPECT_EQ(cat.selected, -1);
    EXPECT_EQ(cat.ShownPlaylist, -1);
    EXPECT_FALSE(cat.selectedSinceLoad);
  }
}

struct EntriesCase {
  const char* what;
  std::string file;
  std::vector<std::string> entries;
};

TEST(LoadPlaylist, KeepsEntriesOfExistingTracksOnly) {
  // Only the playlist file changes per case; every drive holds the same tracks and the same traps
  // set up below.
  const std::vector<EntriesCase> cases = {
      {"a missing track is dropped", "2\nTRACK001.MP3\nTRACK009.MP3\n", {"TRACK001.MP3"}},
      {"CR LF lines", "2\r\nTRACK001.MP3\r\nTRACK002.MP3\r\n", {"TRACK001.MP3", "TRACK002.MP3"}},
      {"a last line without line feed is kept", "1\nTRACK002.MP3", {"TRACK002.MP3"}},
      {"the same track twice", "2\nTRACK001.MP3\nTRACK001.MP3\n", {"TRACK001.MP3", "TRACK001.MP3"}},
      {"a folder is no track", "1\nTRACK003.MP3\n", {}},
      {"a link is no track", "1\nTRACK004.MP3\n", {}},
      {"a track in another case", "1\nTRACK005.MP3\n", {"TRACK005.MP3"}},
      {"names that are not plain",
       "5\n..\\INFO\\TRACK001.MP3\n../INFO/TRACK001.MP3\n"
       "sub\\TRACK001.MP3\n..\n\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerDrive player;
    player.addTrack("TRACK001.MP3");
    player.addTrack("TRACK002.MP3");
    // A folder carrying a track's name, which must not count as a track.
    fs::create_directories(player.root() / "MUSIC" / "TRACK003.MP3");
    // TRACK004.MP3 is a link to a real track, yet the loader still drops its entry.
    fs::create_symlink(player.root() / "MUSIC" / "TRACK001.MP3",
                       player.root() / "MUSIC" / "TRACK004.MP3");
    // Stored in lower case: the entry TRACK005.MP3 still matches and keeps its own spelling.
    player.put("MUSIC/track005.mp3", "written elsewhere");
    // Files a careless join would find.
    player.put("INFO/TRACK001.MP3", "label");
    player.put("MUSIC/sub/TRACK001.MP3", "nested");
    player.put("PLAYLIST/LIST001.PL", c.file);
    player.put("PLAYLIST/LIST001.inf", playlisttest::labelRecord("A"));
    player.writeRootList({1});

    playlists::Catalogue cat;
    playlists::loadCatalogue(cat, player.drive());
    ASSERT_EQ(cat.count(), 1);
    EXPECT_EQ(cat.PlaylistEntries[0], c.entries);
  }
}

TEST(LoadCatalogue, StartsFromEmptySlots) {
  PlayerDrive player;
  player.addTrack("TRACK001.MP3");
  player.put("PLAYLIST/LIST001.inf", playlisttest::labelRecord("A"));  // no LIST001.PL
  player.writeRootList({1});

  playlists::Catalogue cat;
  // Stale slot contents from an earlier load: one in a slot that will be loaded and one beyond
  // count().
  cat.PlaylistPath[0] = "e:\\PLAYLIST\\LIST007.PL";
  cat.PlaylistEntries[0] = {"TRACK001.MP3"};
  cat.PlaylistEntries[5] = {"TRACK001.MP3"};
  playlists::loadCatalogue(cat, player.drive());
  ASSERT_EQ(cat.names, std::vector<std::string>{"A"});
  // Entries of an earlier load would otherwise be written into this playlist's file.
  EXPECT_TRUE(cat.PlaylistEntries[0].empty());
  EXPECT_TRUE(cat.PlaylistEntries[5].empty());

  // On its own, a file that does not open leaves the slot as it was.
  cat.PlaylistEntries[0] = {"TRACK001.MP3"};
  // Slot 0 names LIST001.PL, which is absent, so the read fails and the entries set just above
  // survive.
  playlists::LoadPlaylist(cat, 0, player.drive());
  EXPECT_EQ(cat.PlaylistEntries[0], std::vector<std::string>{"TRACK001.MP3"});
}

TEST(LoadCatalogue, HostileDriveTouchesNothingOutside) {
  PlayerDrive player;
  player.addTrack("TRACK001.MP3");
  // Files in the temporary folder beside the drive. x and x.inf are where "\..\..\x" would lead,
  // and target.PL is reached through PLAYLIST/link.PL.
  const fs::path outsideList = player.outside() / "x";
  const fs::path outsideLabel = player.outside() / "x.inf";
  const fs::path linkTarget = player.outside() / "target.PL";
  testsupport::writeFile(outsideList, "1\nTRACK001.MP3\n");
  testsupport::writeFile(outsideLabel, playlisttest::labelRecord("outside"));
  testsupport::writeFile(linkTarget, "1\nTRACK001.MP3\n");
  player.put("PLAYLIST/a/b", "1\nTRACK001.MP3\n");
  fs::create_symlink(linkTarget, player.root() / "PLAYLIST" / "link.PL");
  player.addPlaylist(1, "A", {"TRACK001.MP3"});
  // Of the four lines, the first two are refused as not plain; link.PL and LIST001.PL take slots 0
  // and 1.
  player.put("ROOT.PL", "4,4\n\\..\\..\\x\n\\a/b\n\\link.PL\n\\LIST001.PL\n");

  playlists::Catalogue cat;
  tracks::Rows view;
  playlists::loadCatalogue(cat, player.drive());
  EXPECT_EQ(fileNames(cat), (std::vector<std::string>{"link.PL", "LIST001.PL"}));
  EXPECT_TRUE(cat.PlaylistEntries[0].empty()) << "read through a link";
  for (int row = 0; row < cat.count(); ++row) {
    // Selecting a row takes the previous view into its slot, so by the end of the loop every slot
    // has been emptied through the view.
    playlists::selectPlaylist(cat, view, row, player.drive());
    view.clear();  // the user empties every playlist
  }
  // The linked playlist cannot be written; the plain one is.
  EXPECT_FALSE(playlists::writePlaylists(cat, view, player.drive()));
  // Kill with row 0 selected removes the first playlist each time until none is left, and each
  // Kill must succeed, including the one for the linked playlist.
  while (cat.count() > 0) {
    cat.selected = 0;
    EXPECT_TRUE(playlists::killPlaylist(cat, player.drive()));
  }

  // The outside files and the link's target keep their bytes, the refused a/b file stays, only
  // LIST001.PL is deleted, and the root list ends empty.
  EXPECT_EQ(testsupport::readFile(outsideList), "1\nTRACK001.MP3\n");
  EXPECT_EQ(testsupport::readFile(outsideLabel), playlisttest::labelRecord("outside"));
  EXPECT_EQ(testsupport::readFile(linkTarget), "1\nTRACK001.MP3\n");
  EXPECT_EQ(player.get("PLAYLIST/a/b"), "1\nTRACK001.MP3\n");
  EXPECT_FALSE(player.has("PLAYLIST/LIST001.PL"));
  EXPECT_EQ(player.get("ROOT.PL"), "0,0\n");
}

// ---------------------------------------------------------------- New

struct NewCase {
  const char* what;
  std::vector<int> files;  // LISTnnn.PL on the drive
  int listed;              // how many of them the root list names
  std::string name;
  playlists::NewResult result;
  std::string newFile;  // when created
};

TEST(NewPlaylist, Cases) {
  std::vector<int> sixteen, all;
  for (int n = 1; n <= 16; ++n) sixteen.push_back(n);
  // All numbers 1 to 999 exist as files while only one is listed, so the catalogue has room but no
  // number is free.
  for (int n = 1; n <= 999; ++n) all.push_back(n);
  using playlists::NewResult;
  const std::vector<NewCase> cases = {
      {"LIST001 present gives LIST002", {1}, 1, "Rock", NewResult::Created, "LIST002.PL"},
      {"a gap is reused", {1, 3}, 2, "Rock", NewResult::Created, "LIST002.PL"},
      {"a CP932 name", {}, 0, "\x83\x8d\x83\x62\x83\x4e", NewResult::Created, "LIST001.PL"},
      {"16 playlists: nothing changes", sixteen, 16, "Rock", NewResult::Full, ""},
      {"every number taken: nothing is created", all, 1, "Rock", NewResult::NoFreeNumber, ""},
      {"an empty name", {1}, 1, "", NewResult::EmptyName, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerDrive player;
    std::vector<std::string> listedFiles;
    for (int n : c.files) {
      player.addPlaylist(n, "P" + std::to_string(n));
      // Only the first `listed` files enter the root list; the others stay on the drive unlisted
      // and still hold their numbers, which is how the gap case ends with LIST002.
      if (static_cast<int>(listedFiles.size()) < c.listed)
        listedFiles.push_back(listFile(n) + ".PL");
    }
    player.put("ROOT.PL", rootListOf(listedFiles));
    playlists::Catalogue cat;
    playlists::loadCatalogue(cat, player.drive());
    // Stale entries go into the slot New will take, so the later check that New empties it has
    // something to clear. A full catalogue has no such slot.
    if (c.listed < playlists::MaxPlaylists) cat.PlaylistEntries[c.listed] = {"TRACK001.MP3"};
    // Snapshot of the drive and of the names, to compare after a refused New.
    const auto before = listing(player.root());
    const auto namesBefore = cat.names;

    EXPECT_EQ(playlists::newPlaylist(cat, player.drive(), c.name, device::LabelFont{}), c.result);
    if (c.result != NewResult::Created) {
      EXPECT_EQ(listing(player.root()), before);
      EXPECT_EQ(player.get("ROOT.PL"), rootListOf(listedFiles));
      EXPECT_EQ(cat.names, namesBefore);
      continue;
    }
    // Drops ".PL" (three characters): "LIST002.PL" becomes "PLAYLIST/LIST002", the stem shared by
    // both new files.
    const std::string stem = "PLAYLIST/" + c.newFile.substr(0, c.newFile.size() - 3);
    // A new playlist file holds only a zero count.
    EXPECT_EQ(player.get(stem + ".PL"), "0\n");
    const std::string label = player.get(stem + ".inf");
    EXPECT_EQ(label.size(), device::kLabelRecordSize);
    EXPECT_EQ(device::playlistNameFromLabel(label), c.name);
    // New appends its file to the root list after the listed ones.
    listedFiles.push_back(c.newFile);
    EXPECT_EQ(player.get("ROOT.PL"), rootListOf(listedFiles));
    EXPECT_EQ(cat.names.back(), c.name);
    EXPECT_EQ(cat.selected, cat.count() - 1);
    EXPECT_EQ(cat.ShownPlaylist, -1) << "selecting the new row shows nothing";
    EXPECT_TRUE(cat.PlaylistEntries[cat.count() - 1].empty());

    // A fresh catalogue read back from the drive must match the one New updated in memory.
    playlists::Catalogue reloaded;
    playlists::loadCatalogue(reloaded, player.drive());
    EXPECT_EQ(reloaded.names, cat.names);
    EXPECT_EQ(fileNames(reloaded), listedFiles);
  }
}

// The root list names LIST001.PL, whose file has gone (its label stays): a
// new playlist under that name would share one file with it.
TEST(NewPlaylist, ListedNameWithoutItsFileIsNotReused) {
  PlayerDrive player;
  player.addPlaylist(1, "A");
  player.addPlaylist(2, "B");
  player.writeRootList({1, 2});
  // LIST001.PL is deleted after the root list names it, yet the load still gives it slot 0.
  fs::remove(player.root() / "PLAYLIST" / "LIST001.PL");
  playlists::Catalogue cat;
  playlists::loadCatalogue(cat, player.drive());
  ASSERT_EQ(cat.count(), 2);

  EXPECT_EQ(playlists::newPlaylist(cat, player.drive(), "Rock", device::LabelFont{}),
            playlists::NewResult::Created);
  // New skips 1 because it is listed and 2 because it exists and is listed, and takes LIST003.PL
  // without recreating LIST001.PL.
  EXPECT_EQ(fileNames(cat), (std::vector<std::string>{"LIST001.PL", "LIST002.PL", "LIST003.PL"}));
  EXPECT_FALSE(player.has("PLAYLIST/LIST001.PL"));
  EXPECT_EQ(player.get("PLAYLIST/LIST003.PL"), "0\n");
}

TEST(NewPlaylist, NeverWritesThroughALinkedFolder) {
  PlayerDrive player;
  const fs::path elsewhere = player.outside() / "elsewhere";
  fs::create_directories(elsewhere);
  // PLAYLIST itself is a link to a folder outside the drive.
  fs::create_symlink(elsewhere, player.root() / "PLAYLIST");
  playlists::Catalogue cat;
  EXPECT_NE(playlists::newPlaylist(cat, player.drive(), "Rock", device::LabelFont{}),
            playlists::NewResult::Created);
  // Nothing is written through the link, no root list is made and the catalogue stays empty.
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_FALSE(player.has("ROOT.PL"));
  EXPECT_EQ(cat.count(), 0);
}

// A root list that cannot be replaced (a folder stands in its place): the
// drive must not be left with files the root list does not match.
TEST(RootListFailure, NewAndKillLeaveTheDriveConsistent) {
  PlayerDrive player;
  player.addPlaylist(1, "A");
  player.writeRootList({1});
  playlists::Catalogue cat;
  playlists::loadCatalogue(cat, player.drive());
  // After the load, a non-empty folder stands where ROOT.PL was, so any rewrite of the root list
  // fails.
  fs::remove(player.root() / "ROOT.PL");
  fs::create_directories(player.root() / "ROOT.PL" / "blocked");

  // New fails and leaves no file the old root list lacks: no LIST002 files remain and the names
  // are unchanged.
  EXPECT_EQ(playlists::newPlaylist(cat, player.drive(), "Rock", device::LabelFont{}),
            playlists::NewResult::WriteFailed);
  EXPECT_EQ(cat.names, std::vector<std::string>{"A"});
  EXPECT_FALSE(player.has("PLAYLIST/LIST002.PL"));
  EXPECT_FALSE(player.has("PLAYLIST/LIST002.inf"));

  cat.selected = 0;
  // Kill fails too and leaves both of LIST001's files in place.
  EXPECT_FALSE(playlists::killPlaylist(cat, player.drive()));
  EXPECT_TRUE(player.has("PLAYLIST/LIST001.PL")) << "the old root list still names it";
  EXPECT_TRUE(player.has("PLAYLIST/LIST001.inf"));
}

// ---------------------------------------------------------------- UP, DOWN, Kill

enum class Op { Up, Down, Kill };

struct MoveCase {
  const char* what;
  Op op;
  // Row selected before the operation; -1 for none.
  int selected;
  // Row shown before the operation; -1 for none.
  int shown;
  std::vector<std::string> names;
  const char* shownName;  // "" for none
  // Expected cat.selected after the operation.
  int selectedAfter;
  // Expected return value of the operation.
  bool changed;
};

TEST(CatalogueMoves, PlaylistsMoveWithPathEntriesAndShowing) {
  // In "DOWN on the first", A is both selected and shown, so after the swap ShownPlaylist follows
  // A to row 1. Every Kill case expects the selection cleared.
  const std::vector<MoveCase> cases = {
      {"UP on the second", Op::Up, 1, 1, {"B", "A", "C"}, "B", 0, true},
      {"UP on B while A is shown", Op::Up, 1, 0, {"B", "A", "C"}, "A", 0, true},
      {"UP on B while C is shown", Op::Up, 1, 2, {"B", "A", "C"}, "C", 0, true},
      {"DOWN on the first moves one place", Op::Down, 0, 0, {"B", "A", "C"}, "A", 1, true},
      {"DOWN on B while C is shown", Op::Down, 1, 2, {"A", "C", "B"}, "C", 2, true},
      {"UP on the first", Op::Up, 0, 1, {"A", "B", "C"}, "B", 0, false},
      {"DOWN on the last", Op::Down, 2, -1, {"A", "B", "C"}, "", 2, false},
      {"UP with nothing selected", Op::Up, -1, 0, {"A", "B", "C"}, "A", -1, false},
      {"Kill of the shown playlist", Op::Kill, 1, 1, {"A", "C"}, "", -1, true},
      {"Kill before the shown playlist", Op::Kill, 0, 2, {"B", "C"}, "C", -1, true},
      {"Kill after the shown playlist", Op::Kill, 2, 0, {"A", "B"}, "A", -1, true},
      {"Kill with nothing selected", Op::Kill, -1, 0, {"A", "B", "C"}, "A", -1, false},
  };
  const std::map<std::string, std::vector<std::string>> entries = {
      {"A", {"TRACK001.MP3"}}, {"B", {"TRACK002.MP3"}}, {"C", {"TRACK003.MP3"}}};
  const std::map<std::string, std::string> files = {
      {"A", "LIST001"}, {"B", "LIST002"}, {"C", "LIST003"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerDrive player;
    for (const char* t : {"TRACK001.MP3", "TRACK002.MP3", "TRACK003.MP3", "TRACK004.MP3"})
      player.addTrack(t);
    player.addPlaylist(1, "A", entries.at("A"));
    player.addPlaylist(2, "B", entries.at("B"));
    player.addPlaylist(3, "C", entries.at("C"));
    player.writeRootList({1, 2, 3});

    playlists::Catalogue cat;
    tracks::Rows view;
    playlists::loadCatalogue(cat, player.drive());
    if (c.shown >= 0) {
      playlists::selectPlaylist(cat, view, c.shown, player.drive());
      // A stored track dropped into the view makes the view differ from its slot, so the test can
      // see where the view's contents end up after the move.
      tracks::Rows source(1);
      source[0].caption = "TRACK004.MP3";
      source[0].sub[device::kStatus] = device::kStoredMarker;
      source[0].selected = true;
      ASSERT_TRUE(playlists::dropRows(view, source));
    }
    cat.selected = c.selected;

    bool changed = false;
    switch (c.op) {
      case Op::Up:
        // moveUp and moveDown change memory only, so the root list is written here; Kill writes
        // the drive itself.
        changed = playlists::moveUp(cat);
        if (changed) {
          EXPECT_TRUE(playlists::WriteRootList(cat, player.drive()));
        }
        break;
      case Op::Down:
        changed = playlists::moveDown(cat);
        if (changed) {
          EXPECT_TRUE(playlists::WriteRootList(cat, player.drive()));
        }
        break;
      case Op::Kill:
        changed = playlists::killPlaylist(cat, player.drive());
        break;
    }
    EXPECT_EQ(changed, c.changed);
    ASSERT_EQ(cat.names, c.names);
    EXPECT_EQ(cat.selected, c.selectedAfter);
    // The shown playlist is checked by name, so it must follow its playlist across a swap or a
    // Kill.
    EXPECT_EQ(cat.ShownPlaylist == -1 ? std::string() : cat.names[cat.ShownPlaylist],
              std::string(c.shownName));
    std::vector<std::string> expectedFiles;
    for (int slot = 0; slot < cat.count(); ++slot) {
      const std::string& name = cat.names[slot];
      // Each surviving playlist keeps its own file and entries, whatever row it moved to.
      expectedFiles.push_back(files.at(name) + ".PL");
      EXPECT_EQ(cat.PlaylistEntries[slot], entries.at(name)) << name;
    }
    EXPECT_EQ(fileNames(cat), expectedFiles);
    // The root list follows the new row order; unchanged cases keep the original order.
    EXPECT_EQ(player.get("ROOT.PL"), rootListOf(expectedFiles));
    // A killed playlist loses both its .PL and its .inf file, while the others keep theirs.
    for (const auto& [name, stem] : files) {
      const bool kept = std::find(c.names.begin(), c.names.end(), name) != c.names.end();
      EXPECT_EQ(player.has("PLAYLIST/" + stem + ".PL"), kept) << name;
      EXPECT_EQ(player.has("PLAYLIST/" + stem + ".inf"), kept) << name;
    }

    // Every playlist's own entries reach its own file; the view only the shown one's.
    ASSERT_TRUE(playlists::writePlaylists(cat, view, player.drive()));
    for (const std::string& name : c.names) {
      auto expected = entries.at(name);
      if (name == c.shownName) expected.push_back("TRACK004.MP3");
      EXPECT_EQ(player.get("PLAYLIST/" + files.at(name) + ".PL"),
                playlisttest::playlistBytes(expected))
          << name;
    }
  }
}

// Kill of B frees LIST002, which New reuses. Slot 1 held B's entries and must start empty for C.
TEST(CatalogueMoves, NewAfterKillStartsEmpty) {
  PlayerDrive player;
  player.addTrack("TRACK001.MP3");
  player.addPlaylist(1, "A", {"TRACK001.MP3"});
  player.addPlaylist(2, "B", {"TRACK001.MP3"});
  player.writeRootList({1, 2});
  playlists::Catalogue cat;
  playlists::loadCatalogue(cat, player.drive());
  cat.selected = 1;
  ASSERT_TRUE(playlists::killPlaylist(cat, player.drive()));
  ASSERT_EQ(playlists::newPlaylist(cat, player.drive(), "C", device::LabelFont{}),
            playlists::NewResult::Created);
  EXPECT_EQ(fileNames(cat), (std::vector<std::string>{"LIST001.PL", "LIST002.PL"}));
  EXPECT_TRUE(cat.PlaylistEntries[1].empty());
  EXPECT_EQ(player.get("PLAYLIST/LIST002.PL"), "0\n");
}

// ---------------------------------------------------------------- Replace

struct ReplaceCase {
  const char* what;
  int selected;
  std::string name;
  bool replaced;
  // Names read back from the labels after the window reloads.
  std::vector<std::string> namesAfterReload;
};

TEST(ReplaceName, RewritesTheLabelOnly) {
  const std::vector<ReplaceCase> cases = {
      {"the selected playlist", 1, "Jazz", true, {"A", "Jazz", "C"}},
      {"nothing selected", -1, "Jazz", false, {"A", "B", "C"}},
      {"an empty name", 1, "", false, {"A", "B", "C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerDrive player;
    player.addTrack("TRACK001.MP3");
    player.addPlaylist(1, "A");
    player.addPlaylist(2, "B", {"TRACK001.MP3"});
    player.addPlaylist(3, "C");
    player.writeRootList({1, 2, 3});
    const std::string rootList = player.get("ROOT.PL");
    playlists::Catalogue cat;
    tracks::Rows view;
    playlists::loadCatalogue(cat, player.drive());
    cat.selected = c.selected;

    // Only the label changes: the playlist file and the root list keep their bytes, whether or not
    // the name was replaced.
    EXPECT_EQ(playlists::replaceName(cat, player.drive(), c.name, device::LabelFont{}), c.replaced);
    EXPECT_EQ(player.get("PLAYLIST/LIST002.PL"), "1\nTRACK001.MP3\n");
    EXPECT_EQ(player.get("ROOT.PL"), rootList);
    // The window reloads and selects the row again without showing it.
    playlists::loadCatalogue(cat, player.drive());
    cat.selected = c.selected;
    EXPECT_EQ(cat.names, c.namesAfterReload);
    EXPECT_EQ(cat.ShownPlaylist, -1);
    EXPECT_EQ(cat.PlaylistEntries[1], std::vector<std::string>{"TRACK001.MP3"});
  }
}

}  // namespace

// A reader holding the old file (here a second name for it) keeps it whole
// while the new one takes its name: the lists are replaced, never rewritten in place.
TEST(ListWrites, ReplaceTheFileInsteadOfWritingIntoIt) {
  struct Case {
    // Path of the file under test, relative to the drive root.
    const char* file;
    // Writes that file through the code under test and returns its result.
    std::function<bool(PlayerDrive&)> write;
    // Bytes expected in the file afterwards.
    std::string_view wanted;
  };
  const Case cases[] = {
      {"H2.PL", [](PlayerDrive& d) { return device::writeTrackIndex(d.drive(), {"TRACK001.MP3"}); },
       "1\nTRACK001.MP3\n"},
      {"ROOT.PL",
       [](PlayerDrive& d) { return playlists::WriteRootList(playlists::Catalogue{}, d.drive()); },
       "0,0\n"},
      {"PLAYLIST/LIST001.PL",
       [](PlayerDrive& d) {
         playlists::Catalogue cat;
         playlists::loadCatalogue(cat, d.drive());
         cat.PlaylistEntries[0] = {"TRACK001.MP3"};
         // Slot 0 is LIST001.PL, the single listed playlist.
         return playlists::writePlaylistFile(cat, 0, d.drive());
       },
       "1\nTRACK001.MP3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    PlayerDrive d;
    d.addTrack("TRACK001.MP3");
    d.addPlaylist(1, "Mix");
    d.writeRootList({1});
    d.put("H2.PL", "0\n");
    // The old bytes, to compare with what held still shows after the write.
    const std::string old = d.get(c.file);
    // held shares the file's data. A write into the file in place would change held too, while a
    // new file taking the name leaves held with the old bytes.
    fs::create_hard_link(d.root() / c.file, d.root() / "held");
    ASSERT_TRUE(c.write(d));
    EXPECT_EQ(d.get(c.file), c.wanted);
    EXPECT_EQ(d.get("held"), old);
  }
}
