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
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    fs::create_directories(dir / "player" / "MUSIC");
    fs::create_directories(dir / "other");
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }

  TempDir dir;

 private:
  std::optional<std::string> saved_;
};

TEST_F(DriveTableTest, DrivesFolderFollowsXdgConfigHome) {
  EXPECT_EQ(platform::DriveTable::drivesFolder(), dir / "config" / "trackdeck" / "drives");
}

TEST_F(DriveTableTest, LoadsLinks) {
  ASSERT_TRUE(platform::DriveTable::saveMapping('E', dir / "player"));
  ASSERT_TRUE(platform::DriveTable::saveMapping('f', dir / "other"));
  ASSERT_TRUE(platform::DriveTable::saveMapping('g', dir / "unplugged"));
  // A link saved again replaces the old one.
  ASSERT_TRUE(platform::DriveTable::saveMapping('f', dir / "player" / "MUSIC"));
  fs::create_directory(platform::DriveTable::drivesFolder() / "not a letter");

  const platform::DriveTable table = platform::DriveTable::load(false);
  ASSERT_EQ(table.entries().size(), 3u);
  EXPECT_EQ(table.entries()[0].letter, 'e');
  EXPECT_EQ(table.entries()[0].volumeName, "player");
  EXPECT_EQ(table.entries()[1].letter, 'f');
  EXPECT_EQ(table.entries()[1].volumeName, "MUSIC");
  EXPECT_EQ(table.entries()[2].letter, 'z');
  EXPECT_EQ(table.folderOf('E'), dir / "player");
  EXPECT_EQ(table.folderOf('z'), fs::path("/"));
  EXPECT_EQ(table.folderOf('g'), std::nullopt) << "a link to a missing folder is no drive";
  EXPECT_EQ(table.folderOf('q'), std::nullopt);

  EXPECT_FALSE(platform::Drive::fromTable(table, 'q').valid());
  const platform::Drive e = platform::Drive::fromTable(table, 'e');
  EXPECT_EQ(e.resolve("e:\\music"), dir / "player" / "MUSIC");
}

TEST_F(DriveTableTest, UserMayMapZ) {
  ASSERT_TRUE(platform::DriveTable::saveMapping('z', dir / "other"));
  const platform::DriveTable table = platform::DriveTable::load(false);
  EXPECT_EQ(table.folderOf('z'), dir / "other");
  EXPECT_EQ(table.driveOf("/usr/bin"), 0) << "nothing maps the host's root";
}

TEST_F(DriveTableTest, DriveOfLongestPrefix) {
  const platform::DriveTable table(
      {{'e', dir / "player", "player"}, {'f', dir / "player" / "MUSIC", "MUSIC"}, {'z', "/", ""}});
  struct Row {
    fs::path path;
    char letter;
  };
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
  const platform::DriveTable table({{'e', dir / "player-link", ""}, {'z', "/", ""}});
  EXPECT_EQ(table.driveOf(dir / "player" / "MUSIC"), 'e');
}

TEST(DriveTable, RemovableMounts) {
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 22 8:17 / /media/alice/PLAYER rw,nosuid shared:5 - vfat /dev/sdb1 rw\n"
      "31 22 8:33 / /run/media/bob/MY\\040STICK rw - exfat /dev/sdc1 rw\n"
      "32 22 8:49 / /mnt rw - ntfs3 /dev/sdd1 rw\n"
      "33 22 8:65 / /srv/usb rw - vfat /dev/sde1 rw\n"
      "34 22 8:81 / /media/alice/DATA rw - ext4 /dev/sdf1 rw\n"
      "35 22 8:97 / /mediaX/y rw - vfat /dev/sdg1 rw\n"
      "36 22 0:50 / /media/alice/FUSE rw,nosuid - fuseblk /dev/sdh1 rw\n"
      "broken line\n";
  const std::vector<fs::path> want = {"/media/alice/PLAYER", "/run/media/bob/MY STICK", "/mnt",
                                      "/media/alice/FUSE"};
  EXPECT_EQ(platform::removableMounts(mountinfo), want);
}

TEST_F(DriveTableTest, SavedLetterOfAnUnpluggedPlayerStaysReserved) {
  // Whatever the host has mounted, d: belongs to the unplugged player.
  ASSERT_TRUE(platform::DriveTable::saveMapping('d', dir / "unplugged"));
  const platform::DriveTable table = platform::DriveTable::load(true);
  EXPECT_EQ(table.folderOf('d'), std::nullopt);
  EXPECT_EQ(fs::read_symlink(platform::DriveTable::drivesFolder() / "d:"), dir / "unplugged");
}

TEST(DriveTable, ExecutablePath) {
  const fs::path exe = platform::executablePath();
  EXPECT_TRUE(exe.is_absolute());
  EXPECT_EQ(exe.filename(), "platform_test_drivetable");
}

}  // namespace
