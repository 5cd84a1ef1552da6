// File services: plain copies, no partial targets, atomic replacement, disk figures.
#include "platform/fileops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/diskspace.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so the result compares directly with 0644. A failed stat is recorded as a test failure and
// yields 0.
mode_t modeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Only direct entries are counted, with no recursion. The tests use the count to spot temporary
// files left beside a target.
std::size_t entryCount(const fs::path& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

TEST(FileOps, ExistenceQueries) {
  TempDir dir;
  writeFile(dir / "TRACK001.MP3", "x");
  writeFile(dir / ".hidden", "x");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  struct Row {
    const char* name;
    bool file, folder, entry, ordinary;
  };
  // The rows show the four queries differing. ".hidden" is a file but not an ordinary one, so
  // isOrdinaryFile excludes names with a leading dot. A dangling link is an entry but neither a
  // file nor a folder, so entryExists does not follow the link.
  const Row rows[] = {
      {"TRACK001.MP3", true, false, true, true}, {".hidden", true, false, true, false},
      {"folder", false, true, true, false},      {"dangling", false, false, true, false},
      {"missing", false, false, false, false},
  };
  for (const Row& row : rows) {
    const fs::path p = dir / row.name;
    EXPECT_EQ(platform::fileExists(p), row.file) << row.name;
    EXPECT_EQ(platform::folderExists(p), row.folder) << row.name;
    EXPECT_EQ(platform::entryExists(p), row.entry) << row.name;
    EXPECT_EQ(platform::isOrdinaryFile(p), row.ordinary) << row.name;
  }
  // fileSize gives the byte count of a file and nullopt for a folder.
  EXPECT_EQ(platform::fileSize(dir / "TRACK001.MP3"), 1);
  EXPECT_EQ(platform::fileSize(dir / "folder"), std::nullopt);
}

TEST(FileOps, CopyMakesPlainWritableFile) {
  TempDir dir;
  // The expected count of four progress calls fits three full 1 MiB blocks and then the 17-byte
  // tail.
  const std::string data(3 * 1024 * 1024 + 17, 'a');  // more than one block
  writeFile(dir / "src.mp3", data);
  // The source is read-only, but the copy must come out as 0644, so copyFile does not carry the
  // source's mode over.
  ASSERT_EQ(::chmod((dir / "src.mp3").c_str(), 0444), 0);
  std::int64_t last = 0;
  int calls = 0;
  std::string why;
  ASSERT_TRUE(platform::copyFile(
      dir / "src.mp3", dir / "dst.mp3",
      [&](std::int64_t copied) {
        last = copied;
        ++calls;
        return true;
      },
      &why))
      << why;
  EXPECT_EQ(readFile(dir / "dst.mp3"), data);
  EXPECT_EQ(modeOf(dir / "dst.mp3"), 0644u);
  EXPECT_EQ(last, static_cast<std::int64_t>(data.size()));
  EXPECT_EQ(calls, 4);
}

// In every row copyFile must fail, leave no dst.mp3 behind and put a reason into why.
TEST(FileOps, FailedCopyLeavesNoTarget) {
  TempDir dir;
  writeFile(dir / "src.mp3", std::string(2 * 1024 * 1024, 'b'));
  fs::create_directory(dir / "a folder");
  struct Row {
    const char* name;
    fs::path src;
    bool cancel;
  };
  const Row rows[] = {
      {"missing source", dir / "gone.mp3", false},
      {"source is a folder", dir / "a folder", false},
      {"cancelled after the first block", dir / "src.mp3", true},
  };
  for (const Row& row : rows) {
    std::string why;
    EXPECT_FALSE(platform::copyFile(
        row.src, dir / "dst.mp3", [&](std::int64_t) { return !row.cancel; }, &why))
        << row.name;
    EXPECT_FALSE(platform::entryExists(dir / "dst.mp3")) << row.name;
    EXPECT_FALSE(why.empty()) << row.name;
  }
}

TEST(FileOps, CopyOntoItselfKeepsTheFile) {
  TempDir dir;
  writeFile(dir / "song.mp3", "music");
  // Opening the target for writing would empty the source, so copyFile must refuse before it does
  // so. The content stays "music".
  EXPECT_FALSE(platform::copyFile(dir / "song.mp3", dir / "song.mp3"));
  EXPECT_EQ(readFile(dir / "song.mp3"), "music");
}

TEST(FileOps, CopyDoesNotWriteThroughALink) {
  TempDir dir;
  writeFile(dir / "src.mp3", "new");
  writeFile(dir / "outside", "keep");
  fs::create_symlink(dir / "outside", dir / "dst.mp3");
  // dst.mp3 is a link to another file. copyFile refuses rather than overwriting the file the link
  // points to.
  EXPECT_FALSE(platform::copyFile(dir / "src.mp3", dir / "dst.mp3"));
  EXPECT_EQ(readFile(dir / "outside"), "keep");
}

TEST(FileOps, CopyOnFullDriveLeavesNoTarget) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  TempDir dir;
  fs::create_directory(dir / "small");
  const std::string mount = "mount -t tmpfs -o size=1M tmpfs '" + (dir / "small").string() + "'";
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "tmpfs cannot be mounted here";
  // Unmount is declared only after the mount has succeeded, and it unmounts on every exit from the
  // test. It is destroyed before dir, so the tmpfs is gone before the temporary folder is removed.
  struct Unmount {
    fs::path at;
    // A failed unmount leaves only a tmpfs behind; the test has its verdict.
    ~Unmount() {
      [[maybe_unused]] const int rc = std::system(("umount '" + at.string() + "'").c_str());
    }
  } unmount{dir / "small"};
  writeFile(dir / "big.mp3", std::string(2 * 1024 * 1024, 'c'));
  std::string why;
  // A 2 MiB file cannot fit on a 1 MiB tmpfs. The empty callback means no progress is reported.
  // why must carry the system's no-space message.
  EXPECT_FALSE(platform::copyFile(dir / "big.mp3", dir / "small" / "dst.mp3", {}, &why));
  EXPECT_NE(why.find("No space"), std::string::npos) << why;
  EXPECT_FALSE(platform::entryExists(dir / "small" / "dst.mp3"));
}

TEST(FileOps, WriteFileAtomicReplacesWhole) {
  TempDir dir;
  writeFile(dir / "H2.PL", "1\nTRACK001.MP3\n");
  // The new content replaces the old file whole and gets mode 0644. The count of one entry shows
  // the temporary file was renamed onto the target rather than copied and left behind.
  ASSERT_TRUE(platform::writeFileAtomic(dir / "H2.PL", "0\n"));
  EXPECT_EQ(readFile(dir / "H2.PL"), "0\n");
  EXPECT_EQ(modeOf(dir / "H2.PL"), 0644u);
  EXPECT_EQ(entryCount(dir.path()), 1u) << "a temporary file was left behind";
}

TEST(FileOps, WriteFileAtomicFailureKeepsOldFile) {
  TempDir dir;
  writeFile(dir / "not a folder", "x");
  std::string why;
  // With a file as the parent, writeFileAtomic already fails at creating the temporary file.
  EXPECT_FALSE(platform::writeFileAtomic(dir / "not a folder" / "H2.PL", "0\n", &why));
  EXPECT_FALSE(why.empty());

  // The target is a folder: rename fails after the temporary was written.
  fs::create_directory(dir / "ROOT.PL");
  EXPECT_FALSE(platform::writeFileAtomic(dir / "ROOT.PL", "0,0\n"));
  EXPECT_TRUE(platform::folderExists(dir / "ROOT.PL"));
  // The two expected entries are "not a folder" and the ROOT.PL folder, so the temporary file was
  // deleted after the rename failed.
  EXPECT_EQ(entryCount(dir.path()), 2u) << "the temporary file was not removed";
}

TEST(FileOps, WriteFileAtomicOnReadOnlyFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores permission bits";
  TempDir dir;
  writeFile(dir / "H2.PL", "old");
  // A folder at 0555 lets no temporary file be created. The mode is restored before reading so
  // that the temporary folder can be cleaned up.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  EXPECT_FALSE(platform::writeFileAtomic(dir / "H2.PL", "new"));
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  EXPECT_EQ(readFile(dir / "H2.PL"), "old");
}

TEST(FileOps, WriteFileWhole) {
  TempDir dir;
  // All 1024 zero bytes must be written, so writeFileWhole does not stop at a NUL byte. The second
  // call shows that it creates no missing parent folder.
  ASSERT_TRUE(platform::writeFileWhole(dir / "LIST001.inf", std::string(1024, '\0')));
  EXPECT_EQ(platform::fileSize(dir / "LIST001.inf"), 1024);
  EXPECT_FALSE(platform::writeFileWhole(dir / "missing" / "x", "y"));
}

TEST(FileOps, ReadFileHead) {
  TempDir dir;
  writeFile(dir / "f", "0123456789");
  // readFileHead returns at most the asked number of bytes, or the whole file if it is shorter.
  // The fifo and the folder give nullopt, so it reads only regular files.
  EXPECT_EQ(platform::readFileHead(dir / "f", 4), "0123");
  EXPECT_EQ(platform::readFileHead(dir / "f", 100), "0123456789");
  EXPECT_EQ(platform::readFileHead(dir / "missing", 4), std::nullopt);
  // A fifo has no writer here: reading it would wait for ever.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  EXPECT_EQ(platform::readFileHead(dir / "fifo", 4), std::nullopt);
  EXPECT_EQ(platform::readFileHead(dir.path(), 4), std::nullopt);
}

TEST(FileOps, DirectoriesAndRemoval) {
  TempDir dir;
  // forceDirectories creates every missing level, succeeds when the folder already exists, and
  // fails when part of the path is a file.
  EXPECT_TRUE(platform::forceDirectories(dir / "a" / "b" / "c"));
  EXPECT_TRUE(platform::forceDirectories(dir / "a"));
  writeFile(dir / "file", "x");
  EXPECT_FALSE(platform::forceDirectories(dir / "file" / "sub"));
  // removeFile deletes only files, never folders.
  EXPECT_FALSE(platform::removeFile(dir / "a")) << "a folder is not a file";
  EXPECT_TRUE(platform::removeFile(dir / "file"));
  EXPECT_FALSE(platform::entryExists(dir / "file"));
}

TEST(FileOps, MakeWritable) {
  TempDir dir;
  writeFile(dir / "f", "x");
  ASSERT_EQ(::chmod((dir / "f").c_str(), 0444), 0);
  // On this 0444 file, makeWritable adds only the owner's write bit, giving 0644.
  EXPECT_TRUE(platform::makeWritable(dir / "f"));
  EXPECT_EQ(modeOf(dir / "f"), 0644u);
}

TEST(DiskSpace, Figures) {
  TempDir dir;
  // For a path that exists, size is positive and free lies between 0 and size. A missing path
  // gives -1 for both figures.
  const platform::DiskSpace space = platform::queryDiskSpace(dir.path());
  EXPECT_GT(space.size, 0);
  EXPECT_GE(space.free, 0);
  EXPECT_LE(space.free, space.size);
  const platform::DiskSpace none = platform::queryDiskSpace(dir / "missing");
  EXPECT_EQ(none.size, -1);
  EXPECT_EQ(none.free, -1);
}

}  // namespace
