// A drive folder listed once: names found as the drive's path lookup finds them, only files opened.
#include "platform/drivefolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/drive.h"
#include "platform/fileops.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::writeFile;

// pread reads from offset 0 without moving the file position; a failed read (n of -1) gives an
// empty string.
std::string readAll(const platform::FolderFile& file) {
  std::string bytes(static_cast<std::size_t>(file.size), '\0');
  const ssize_t n = ::pread(file.fd.get(), bytes.data(), bytes.size(), 0);
  bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return bytes;
}

class DriveFolderTest : public ::testing::Test {
 protected:
  // The host keeps names that differ only in case side by side, and TRACK004 to TRACK006 are a
  // link, a fifo and a folder.
  void SetUp() override {
    writeFile(music() / "TRACK001.MP3", "exact");
    writeFile(music() / "track001.mp3", "case variant");
    writeFile(music() / "track002.MP3", "lower t");
    writeFile(music() / "Track002.mp3", "upper T");
    writeFile(music() / "track003.mp3", "lower case only");
    writeFile(music() / "\xE3\x82\xBD.MP3", "cp932 name");
    writeFile(outside / "secret", "host file");
    fs::create_symlink(outside / "secret", music() / "TRACK004.MP3");
    ASSERT_EQ(::mkfifo((music() / "TRACK005.MP3").c_str(), 0644), 0);
    fs::create_directory(music() / "TRACK006.MP3");
  }
  fs::path root() const { return outside / "player"; }
  fs::path music() const { return root() / "Music"; }

  TempDir outside;
};

TEST_F(DriveFolderTest, FindsAsThePathLookupDoes) {
  const platform::Drive drive('e', root());
  // "\\MUSIC" finds the host folder Music ignoring case, as the path lookup does.
  const platform::DriveFolder folder(drive, "\\MUSIC");
  ASSERT_TRUE(folder.valid());
  struct Row {
    const char* name;
    std::optional<std::string> found;  // host name; nullopt: names nothing
    const char* bytes;                 // the file's; nullptr: no regular file
  };
  // For TRACK002 no name is exact, and Track002.mp3 comes first in byte order because 'T' (0x54)
  // sorts before 't' (0x74).
  const Row rows[] = {
      {"TRACK001.MP3", "TRACK001.MP3", "exact"},  // the exact name before a case variant
      {"track001.mp3", "track001.mp3", "case variant"},
      {"Track001.Mp3", "TRACK001.MP3", "exact"},  // no exact name: the first in byte order
      {"TRACK002.MP3", "Track002.mp3", "upper T"},
      {"TRACK003.MP3", "track003.mp3", "lower case only"},
      {"\x83\x5C.MP3", "\xE3\x82\xBD.MP3", "cp932 name"},
      {"TRACK004.MP3", "TRACK004.MP3", nullptr},  // a link
      {"track004.mp3", "TRACK004.MP3", nullptr},  // found ignoring case, still a link
      {"TRACK005.MP3", "TRACK005.MP3", nullptr},  // a fifo: opening it would block
      {"TRACK006.MP3", "TRACK006.MP3", nullptr},  // a folder
      {"TRACK009.MP3", std::nullopt, nullptr},
      {"..\\secret", std::nullopt, nullptr},
      {"../secret", std::nullopt, nullptr},
      {"..", std::nullopt, nullptr},
      {"", std::nullopt, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // find names links, the fifo and the folder too; hasFile and openFile answer only for regular
    // files.
    EXPECT_EQ(folder.find(row.name), row.found);
    EXPECT_EQ(folder.hasFile(row.name), row.bytes != nullptr);
    const std::optional<platform::FolderFile> file = folder.openFile(row.name);
    ASSERT_EQ(file.has_value(), row.bytes != nullptr);
    if (file) {
      EXPECT_EQ(file->name, row.found);
      EXPECT_EQ(file->size, static_cast<std::int64_t>(std::string_view(row.bytes).size()));
      EXPECT_EQ(readAll(*file), row.bytes);
    }
    // What a lookup of the whole path gives, file by file.
    const auto path = drive.resolve(std::string("\\MUSIC\\") + row.name);
    const bool pathFile = path && platform::fileExists(*path);
    EXPECT_EQ(pathFile, row.bytes != nullptr);
    if (pathFile) {
      EXPECT_EQ(path->filename().string(), row.found);
    }
  }
}

// The folder is valid only for a real folder found under the root; track003.mp3 exists in Music,
// so hasFile is true exactly when the folder is valid.
TEST_F(DriveFolderTest, FolderBehindALinkListsNothing) {
  fs::create_directory_symlink(music(), root() / "LINKED");
  const platform::Drive drive('e', root());
  struct Row {
    const char* devicePath;
    bool valid;
  };
  const Row rows[] = {
      {"\\LINKED", false},  // could lead anywhere on the host
      {"\\MISSING", false},
      {"\\Music\\TRACK001.MP3", false},  // a file
      {"\\music", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.devicePath);
    const platform::DriveFolder folder(drive, row.devicePath);
    EXPECT_EQ(folder.valid(), row.valid);
    EXPECT_EQ(folder.hasFile("track003.mp3"), row.valid);
  }
  // A default-constructed DriveFolder finds nothing.
  EXPECT_FALSE(platform::DriveFolder().find("TRACK001.MP3").has_value());
}

TEST_F(DriveFolderTest, RootItselfMayBeALink) {
  writeFile(root() / "H2.PL", "0\n");
  fs::create_directory_symlink(root(), outside / "e-link");
  // "\\" lists the root, which is reached here through a link.
  const platform::DriveFolder folder(platform::Drive('e', outside / "e-link"), "\\");
  EXPECT_TRUE(folder.hasFile("h2.pl"));
}

}  // namespace
