// The drive table from the user's letter links, and which drive holds a host path.
#include "platform/drivetable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/drive.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// Points XDG_CONFIG_HOME at a temporary folder for the test's lifetime.
class DriveTableTest : public ::testing::Test {
 protected:
  // SetUp keeps any existing XDG_CONFIG_HOME before overwriting it, so that TearDown can put the
  // caller's environment back. DriveTable derives its drives folder from this variable, so the
  // variable has to be set before any DriveTable call in a test. The player/MUSIC and other
  // folders give the saved links targets that exist.
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    fs::create_directories(dir / "player" / "MUSIC");
    fs::create_directories(dir / "other");
  }
  // TearDown restores the exact earlier state. A variable that was absent at SetUp is removed
  // again rather than left set to an empty string.
  void TearDown() override {
    if (saved_) {
      ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }

  // The fixture builds this member before SetUp runs, so SetUp can already use its path.
  TempDir dir;

 private:
  // An empty optional means XDG_CONFIG_HOME was unset when the test began.
  std::optional<std::string> saved_;
};

TEST_F(DriveTableTest, DrivesFolderFollowsXdgConfigHome) {
  // The drives folder is read from the environment at call time, here
  // <dir>/config/trackdeck/drives.
  EXPECT_EQ(platform::DriveTable::drivesFolder(), dir / "config" / "trackdeck" / "drives");
}

TEST_F(DriveTableTest, LoadsLinks) {
  // saveMapping takes the letter in either case: 'E' comes back as 'e' in the entries below. It
  // also succeeds for 'g', whose target folder does not exist.
  ASSERT_TRUE(platform::DriveTable::saveMapping('E', dir / "player"));
  ASSERT_TRUE(platform::DriveTable::saveMapping('f', dir / "other"));
  ASSERT_TRUE(platform::DriveTable::saveMapping('g', dir / "unplugged"));
  // A link saved again replaces the old one.
  ASSERT_TRUE(platform::DriveTable::saveMapping('f', dir / "player" / "MUSIC"));
  // Anything in the drives folder that is not named as a letter link must be skipped by load. The
  // count of three below depends on it.
  fs::create_directory(platform::DriveTable::drivesFolder() / "not a letter");

  // The expected table holds three entries: e and f from the saved links, with f counted once
  // after being saved twice, and z mapped to "/" by default. g is left out because its target is
  // missing. Entries come lowercased and ordered by letter. volumeName is the last component of
  // the target folder.
  const platform::DriveTable table = platform::DriveTable::load(false);
  ASSERT_EQ(table.entries().size(), 3u);
  EXPECT_EQ(table.entries()[0].letter, 'e');
  EXPECT_EQ(table.entries()[0].volumeName, "player");
  EXPECT_EQ(table.entries()[1].letter, 'f');
  EXPECT_EQ(table.entries()[1].volumeName, "MUSIC");
  EXPECT_EQ(table.entries()[2].letter, 'z');
  // folderOf accepts the letter in either case, just as saveMapping does.
  EXPECT_EQ(table.folderOf('E'), dir / "player");
  EXPECT_EQ(table.folderOf('z'), fs::path("/"));
  EXPECT_EQ(table.folderOf('g'), std::nullopt) << "a link to a missing folder is no drive";
  EXPECT_EQ(table.folderOf('q'), std::nullopt);

  // A letter with no entry gives a Drive that reports itself invalid.
  EXPECT_FALSE(platform::Drive::fromTable(table, 'q').valid());
  const platform::Drive e = platform::Drive::fromTable(table, 'e');
  // resolve maps the path after the letter onto the drive's folder. Here "music" finds the
  // existing MUSIC folder despite the different case.
  EXPECT_EQ(e.resolve("e:\\music"), dir / "player" / "MUSIC");
}

TEST_F(DriveTableTest, UserMayMapZ) {
  // A saved z link replaces the default mapping of z to the host's root.
  ASSERT_TRUE(platform::DriveTable::saveMapping('z', dir / "other"));
  const platform::DriveTable table = platform::DriveTable::load(false);
  EXPECT_EQ(table.folderOf('z'), dir / "other");
  // driveOf returns 0 when no entry's folder contains the path. With z moved to "other", nothing
  // covers /usr/bin.
  EXPECT_EQ(table.driveOf("/usr/bin"), 0) << "nothing maps the host's root";
}

TEST_F(DriveTableTest, DriveOfLongestPrefix) {
  // Building the table from a list skips the drives folder. The f folder lies inside the e folder,
  // so a path under MUSIC matches both.
  const platform::DriveTable table(
      {{'e', dir / "player", "player"}, {'f', dir / "player" / "MUSIC", "MUSIC"}, {'z', "/", ""}});
  struct Row {
    fs::path path;
    char letter;
  };
  // When several folders contain a path, the longest one wins. The ".." row shows that the path is
  // collapsed before matching, even though INFO does not exist.
  const Row rows[] = {
      {dir / "player" / "MUSIC" / "TRACK001.MP3", 'f'},
      {dir / "player" / "MUSIC", 'f'},
      {dir / "player" / "MUSICAL", 'e'},  // a prefix by components, not by characters
      {dir / "player" / "INFO" / ".." / "MUSIC" / "x", 'f'},
      {dir / "player", 'e'},
      {dir / "other", 'z'},
      {"/", 'z'},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(table.driveOf(row.path), row.letter) << row.path;
  }
}

TEST_F(DriveTableTest, DriveOfFollowsLinks) {
  fs::create_directory_symlink(dir / "player", dir / "player-link");
  // The entry's folder is a link while the query uses the real folder. driveOf still answers 'e',
  // so links are resolved before the folders are compared.
  const platform::DriveTable table({{'e', dir / "player-link", ""}, {'z', "/", ""}});
  EXPECT_EQ(table.driveOf(dir / "player" / "MUSIC"), 'e');
}

TEST_F(DriveTableTest, PlayerLayout) {
  struct Row {
    const char* folder;
    std::vector<const char*> files;    // made empty, folders made along
    std::vector<const char*> folders;  // made empty
    bool player;
  };
  // Going by these rows, a folder counts as a player when it directly holds an H2.PL file or a
  // MUSIC folder, in any letter case. A MUSIC that is a file, the same names one level deeper, and
  // other names do not count.
  const Row rows[] = {
      {"empty", {}, {}, false},
      {"index", {"H2.PL"}, {}, true},
      {"music", {}, {"MUSIC"}, true},
      {"lower case", {"h2.pl"}, {"music"}, true},  // a FAT drive written elsewhere
      {"music is a file", {"MUSIC"}, {}, false},
      {"deeper", {"sub/H2.PL"}, {"sub/MUSIC"}, false},
      {"others", {"TRACK001.MP3"}, {"INFO", "PLAYLIST"}, false},
  };
  for (const Row& row : rows) {
    const fs::path folder = dir / "layouts" / row.folder;
    fs::create_directories(folder);
    for (const char* file : row.files) testsupport::writeFile(folder / file, "");
    for (const char* sub : row.folders) fs::create_directories(folder / sub);
    // Printing the row's folder names the failing row, since one test runs every row.
    EXPECT_EQ(platform::holdsPlayerLayout(folder), row.player) << row.folder;
  }
  // A link could make any host folder look like a player.
  const fs::path linked = dir / "layouts" / "linked";
  fs::create_directories(linked);
  // The linked MUSIC points at a real folder, yet holdsPlayerLayout must not accept a MUSIC entry
  // reached through a link.
  fs::create_directory_symlink(dir / "player" / "MUSIC", linked / "MUSIC");
  EXPECT_FALSE(platform::holdsPlayerLayout(linked));
  // A folder that does not exist simply gives false.
  EXPECT_FALSE(platform::holdsPlayerLayout(dir / "missing"));
}

TEST_F(DriveTableTest, SavedLetterOfAnUnpluggedPlayerStaysReserved) {
  // Whatever the host has mounted, d: belongs to the unplugged player.
  ASSERT_TRUE(platform::DriveTable::saveMapping('d', dir / "unplugged"));
  // Even when load is passed true, d's missing target keeps folderOf('d') empty. The saved link,
  // stored as a symlink named "d:" in the drives folder, is left untouched and still points at the
  // unplugged folder.
  const platform::DriveTable table = platform::DriveTable::load(true);
  EXPECT_EQ(table.folderOf('d'), std::nullopt);
  EXPECT_EQ(fs::read_symlink(platform::DriveTable::drivesFolder() / "d:"), dir / "unplugged");
}

TEST(DriveTable, ExecutablePath) {
  // The path must be absolute and name the running test binary, which has the same name as its
  // build target.
  const fs::path exe = platform::executablePath();
  EXPECT_TRUE(exe.is_absolute());
  EXPECT_EQ(exe.filename(), "platform_test_drivetable");
}

}  // namespace
