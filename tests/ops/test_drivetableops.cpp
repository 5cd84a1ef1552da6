// The drive table as the front ends read it: a letter in either case, a folder by what it is.
#include <gtest/gtest.h>

#include <filesystem>

#include "ops/drivelist.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

TEST(DriveTableOps, LettersAndFoldersMapBothWays) {
  const TempDir dir;
  fs::create_directories(dir / "player");
  fs::create_directories(dir / "other");
  fs::create_directory_symlink(dir / "player", dir / "link");
  const ops::DriveEntries table = {{'e', dir / "player", "PLAYER"}, {'f', dir / "other", ""}};

  for (const char letter : {'e', 'E'}) {
    const ops::DriveRef drive = ops::driveFor(table, letter);
    EXPECT_EQ(drive, (ops::DriveRef{'e', dir / "player"})) << letter;
  }
  EXPECT_FALSE(ops::driveFor(table, 'g').valid());

  // The same folder by another spelling (a trailing separator, a link) has the table's letter.
  const struct {
    fs::path folder;
    char letter;
  } cases[] = {{dir / "player", 'e'}, {dir.path() / "player" / "", 'e'},
               {dir / "link", 'e'},   {dir / "other", 'f'},
               {dir.path(), 0},       {dir / "missing", 0}};
  for (const auto& c : cases) EXPECT_EQ(ops::letterOf(table, c.folder), c.letter) << c.folder;
}

}  // namespace
