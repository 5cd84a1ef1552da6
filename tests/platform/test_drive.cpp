// Device paths: case-insensitive lookup, exact case for new names, nothing outside the root.
#include "platform/drive.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::writeFile;

// The root is the player folder inside the temporary folder, where the secret file also sits; LINK
// points at that temporary folder, and Music/TRACK002.MP3 links to the secret.
class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(outside / "player");
    writeFile(root() / "Music" / "track001.mp3", "mp3");
    writeFile(root() / "H2.PL", "0\n");
    writeFile(outside / "secret", "host file");
    fs::create_directory_symlink(outside.path(), root() / "LINK");
    fs::create_symlink(outside / "secret", root() / "Music" / "TRACK002.MP3");
  }
  fs::path root() const { return outside / "player"; }

  TempDir outside;
};

TEST_F(DriveTest, Resolves) {
  // The letter is given upper case; device paths with either case of e are accepted.
  const platform::Drive drive('E', root());
  struct Row {
    const char* devicePath;
    std::optional<fs::path> expected;  // relative to the root; nullopt: refused
  };
  // Existing names are found ignoring case and come back with their host case; doubled backslashes
  // collapse; "." and ".." components, forward slashes, colons inside a component and links are
  // refused.
  const Row rows[] = {
      {"e:\\MUSIC\\TRACK001.MP3", fs::path("Music/track001.mp3")},
      {"E:\\music\\Track001.Mp3", fs::path("Music/track001.mp3")},
      {"\\MUSIC\\TRACK001.MP3", fs::path("Music/track001.mp3")},
      {"e:\\MUSIC\\TRACK005.MP3", fs::path("Music/TRACK005.MP3")},  // new: exact case
      {"e:\\PLAYLIST\\LIST001.PL", fs::path("PLAYLIST/LIST001.PL")},
      {"e:\\\\MUSIC\\\\TRACK001.MP3", fs::path("Music/track001.mp3")},
      {"e:\\h2.pl", fs::path("H2.PL")},
      {"e:\\", fs::path()},
      {"e:\\\x83\\", fs::path("\xE3\x82\xBD")},  // ソ ends in 0x5C: one character, not a separator
      {"f:\\H2.PL", std::nullopt},               // another drive's letter
      {"1:\\H2.PL", std::nullopt},
      {"e:\\..\\secret", std::nullopt},
      {"..\\..\\x", std::nullopt},
      {"e:\\MUSIC\\..\\..\\secret", std::nullopt},
      {"e:\\..", std::nullopt},
      {"e:\\.\\H2.PL", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"e:\\MUSIC\\a/b", std::nullopt},
      {"e:\\MUSIC\\c:x", std::nullopt},
      {"e:\\LINK\\secret", std::nullopt},         // a link below the root
      {"e:\\link", std::nullopt},                 // found case-insensitively, still a link
      {"e:\\MUSIC\\TRACK002.MP3", std::nullopt},  // a file link
  };
  for (const Row& row : rows) {
    const auto got = drive.resolve(row.devicePath);
    if (!row.expected) {
      EXPECT_EQ(got, std::nullopt) << row.devicePath;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << row.devicePath;
    // An empty expectation means the root itself; root() / fs::path() would add a trailing
    // separator and compare unequal.
    const fs::path want = row.expected->empty() ? root() : root() / *row.expected;
    EXPECT_EQ(*got, want) << row.devicePath;
  }
}

TEST_F(DriveTest, NulInsideComponentIsRefused) {
  const platform::Drive drive('e', root());
  // The explicit length of 13 keeps the NUL and the "..\x" after it, which a plain C string would
  // cut off.
  EXPECT_EQ(drive.resolve(std::string("e:\\H2.PL\0..\\x", 13)), std::nullopt);
}

TEST_F(DriveTest, RootItselfMayBeALink) {
  fs::create_directory_symlink(root(), outside / "e-link");
  const platform::Drive drive('e', outside / "e-link");
  const auto got = drive.resolve("e:\\music\\TRACK001.MP3");
  ASSERT_TRUE(got.has_value());
  // The resolved path keeps the link's own path as the root instead of its target.
  EXPECT_EQ(*got, outside / "e-link" / "Music" / "track001.mp3");
}

TEST(Drive, NoDriveResolvesNothing) {
  const platform::Drive none;
  EXPECT_FALSE(none.valid());
  EXPECT_EQ(none.resolve("\\H2.PL"), std::nullopt);
}

TEST(Drive, DevicePath) {
  const platform::Drive drive('E', "/media/player");
  EXPECT_EQ(drive.letter(), 'e');
  // The letter and a colon are put before a path given from the root.
  EXPECT_EQ(drive.devicePath("\\MUSIC\\X"), "e:\\MUSIC\\X");
}

TEST(Drive, PlainNames) {
  struct Row {
    std::string name;
    bool plain;
  };
  // 0x83 0x5C is one CP932 character, so its trail byte is no separator; "..." is a plain name,
  // while "." and ".." are not.
  const Row rows[] = {
      {"TRACK001.MP3", true}, {"LIST001.PL", true}, {"...", true},
      {"\x83\x5C.MP3", true}, {"", false},          {".", false},
      {"..", false},          {"a\\b", false},      {"\\LIST001.PL", false},
      {"a/b", false},         {"c:x", false},       {std::string("a\0b", 3), false},
      {"\x83", true},  // a lone lead byte is an odd name, not a path
  };
  for (const Row& row : rows) {
    EXPECT_EQ(platform::isPlainName(row.name), row.plain) << '"' << row.name << '"';
  }
}

}  // namespace
