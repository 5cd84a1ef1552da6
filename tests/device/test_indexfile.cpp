// Index files byte for byte, the player's reading rules, and the numbering of new files.
#include "device/indexfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/drive.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using device::IndexKind;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;
using Names = std::vector<std::string>;

// Each encoder writes a decimal count line and then one name per line, every line ending in LF,
// keeping the given order and any repeats. A root list writes its count twice, split by a comma,
// and puts a backslash before each name. Given a full path, it keeps only the part after the last
// backslash.
TEST(IndexFile, Encoders) {
  struct Row {
    const char* name;
    std::string got;
    std::string want;
  };
  const Row rows[] = {
      {"empty track index", device::encodeTrackIndex({}), "0\n"},
      {"track index", device::encodeTrackIndex({"TRACK001.MP3", "TRACK003.MP3"}),
       "2\nTRACK001.MP3\nTRACK003.MP3\n"},
      {"new playlist", device::encodePlaylistFile({}), "0\n"},
      {"playlist with a repeat", device::encodePlaylistFile({"TRACK002.MP3", "TRACK002.MP3"}),
       "2\nTRACK002.MP3\nTRACK002.MP3\n"},
      {"empty root list", device::encodeRootList({}), "0,0\n"},
      {"root list", device::encodeRootList({"LIST001.PL", "LIST003.PL", "LIST002.PL"}),
       "3,3\n\\LIST001.PL\n\\LIST003.PL\n\\LIST002.PL\n"},
      {"root list from full paths", device::encodeRootList({"e:\\PLAYLIST\\LIST004.PL"}),
       "1,1\n\\LIST004.PL\n"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.got, row.want) << row.name;
}

// decodeIndex reads the count the way these rows pin it: leading blanks and a sign are accepted,
// digits followed by junk count, a non-numeric start or a negative value gives nothing, and a huge
// value is read only as far as the lines go. It stops at whichever comes first, the count or the
// end of the lines. Line endings differ by kind: a track index drops the last byte of an
// unterminated line and keeps a CR, while a playlist strips CRLF and keeps an unterminated last
// line.
TEST(IndexFile, ReadingRules) {
  // A 120-byte line shows the 99-byte read limit. A playlist yields the first 99 bytes and then
  // the remaining 21 as the next entry. A track index keeps only 98 bytes of the first piece,
  // because it also drops a final byte there. A 99-byte playlist entry leaves its LF to be read as
  // an empty second entry, which uses up the count before TRACK001.MP3.
  const std::string longName(120, 'A');
  struct Row {
    const char* name;
    IndexKind kind;
    std::string bytes;
    Names want;
  };
  const Row rows[] = {
      {"track index",
       IndexKind::TrackIndex,
       "2\nTRACK001.MP3\nTRACK003.MP3\n",
       {"TRACK001.MP3", "TRACK003.MP3"}},
      {"root list 2,7 gives two",
       IndexKind::RootList,
       "2,7\n\\LIST001.PL\n\\LIST002.PL\n\\X\n",
       {"\\LIST001.PL", "\\LIST002.PL"}},
      {"root list without comma",
       IndexKind::RootList,
       "2\n\\LIST001.PL\n\\LIST002.PL\n",
       {"\\LIST001.PL", "\\LIST002.PL"}},
      {"root list line without backslash is kept for the caller",
       IndexKind::RootList,
       "2,2\nLIST001.PL\n\\LIST002.PL\n",
       {"LIST001.PL", "\\LIST002.PL"}},
      {"track index last line without LF loses a character",
       IndexKind::TrackIndex,
       "2\nTRACK001.MP3\nTRACK003.MP3",
       {"TRACK001.MP3", "TRACK003.MP"}},
      {"playlist last line without LF keeps it",
       IndexKind::Playlist,
       "2\nTRACK001.MP3\nTRACK003.MP3",
       {"TRACK001.MP3", "TRACK003.MP3"}},
      {"playlist with CRLF",
       IndexKind::Playlist,
       "2\r\nTRACK001.MP3\r\nTRACK002.MP3\r\n",
       {"TRACK001.MP3", "TRACK002.MP3"}},
      {"track index with CRLF keeps the CR",
       IndexKind::TrackIndex,
       "1\r\nTRACK001.MP3\r\n",
       {"TRACK001.MP3\r"}},
      {"120-character line is split after 99",
       IndexKind::Playlist,
       "2\n" + longName + "\nTRACK001.MP3\n",
       {longName.substr(0, 99), longName.substr(99)}},
      {"split line in a track index",
       IndexKind::TrackIndex,
       "2\n" + longName + "\n",
       {longName.substr(0, 98), longName.substr(99)}},
      {"98-character name and its line feed are one line",
       IndexKind::TrackIndex,
       "2\n" + longName.substr(0, 98) + "\nTRACK001.MP3\n",
       {longName.substr(0, 98), "TRACK001.MP3"}},
      {"99-byte playlist entry is kept whole",
       IndexKind::Playlist,
       "2\n" + longName.substr(0, 99) + "\nTRACK001.MP3\n",
       {longName.substr(0, 99), ""}},
      {"count larger than the lines", IndexKind::TrackIndex, "5\nTRACK001.MP3\n", {"TRACK001.MP3"}},
      {"count smaller than the lines", IndexKind::Playlist, "1\nA\nB\n", {"A"}},
      {"count 0", IndexKind::TrackIndex, "0\nTRACK001.MP3\n", {}},
      {"negative count", IndexKind::TrackIndex, "-3\nTRACK001.MP3\n", {}},
      {"garbage count", IndexKind::Playlist, "x1\nTRACK001.MP3\n", {}},
      {"leading blanks and sign", IndexKind::Playlist, "  +1\nTRACK001.MP3\n", {"TRACK001.MP3"}},
      {"digits then junk", IndexKind::Playlist, "1abc\nTRACK001.MP3\n", {"TRACK001.MP3"}},
      {"empty line", IndexKind::TrackIndex, "2\n\nTRACK002.MP3\n", {"", "TRACK002.MP3"}},
      {"NUL ends the line as in C", IndexKind::Playlist, std::string("1\nAB\0CD\n", 8), {"AB"}},
      {"empty file", IndexKind::TrackIndex, "", {}},
      {"huge count", IndexKind::Playlist, "99999999999999999999\nA\n", {"A"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(device::decodeIndex(row.bytes, row.kind), row.want) << row.name;
  }
}

// A count of two billion with 1500 lines still yields exactly kMaxIndexRows names, taken from the
// front. The last one being N998 means the cap is 999 rows.
TEST(IndexFile, CountAboveWhatThePlayerHolds) {
  struct Row {
    IndexKind kind;
    const char* countLine;
  };
  const Row rows[] = {
      {IndexKind::TrackIndex, "2000000000\n"},
      {IndexKind::RootList, "2000000000,2000000000\n"},
      {IndexKind::Playlist, "2000000000\r\n"},
  };
  // More lines than the cap, so the cap stops reading, not the end of the data.
  const int kLines = 1500;
  for (const Row& row : rows) {
    std::string bytes = row.countLine;
    for (int i = 0; i < kLines; ++i) bytes += "N" + std::to_string(i) + "\n";
    const Names names = device::decodeIndex(bytes, row.kind);
    // ASSERT, so front() and back() are never reached on an empty vector.
    ASSERT_EQ(names.size(), std::size_t{device::kMaxIndexRows}) << row.countLine;
    EXPECT_EQ(names.front(), "N0") << row.countLine;
    EXPECT_EQ(names.back(), "N998") << row.countLine;
  }
}

// Mounts a temporary folder as drive 'e' with only MUSIC created, so playlist tests see a missing
// PLAYLIST folder unless they make one. nextTrack asks for the lowest free track name in the music
// folder.
class PlayerDrive : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir / "MUSIC"); }
  // Contents do not matter; only the name's presence takes a number.
  void touch(const std::string& name) { writeFile(dir / "MUSIC" / name, ""); }
  std::string nextTrack() const {
    return device::FindFreeFileName(drive, device::kMusicFolder, device::kTrackPattern);
  }

  // dir is declared before drive so that dir.path() exists when drive is built, since members
  // initialise in declaration order.
  TempDir dir;
  platform::Drive drive{'e', dir.path()};
};

// Numbering starts at 1 and reuses the lowest gap: with 1 and 3 present it gives 2, and with 1 to
// 3 present it gives 4.
TEST_F(PlayerDrive, NumbersFillGaps) {
  EXPECT_EQ(nextTrack(), "TRACK001.MP3");
  touch("TRACK001.MP3");
  touch("TRACK003.MP3");
  EXPECT_EQ(nextTrack(), "TRACK002.MP3");
  touch("TRACK002.MP3");
  EXPECT_EQ(nextTrack(), "TRACK004.MP3");
}

// A folder, a lower-case name and a dangling link each hold their number (1, 2, 3), so matching
// ignores case and entry type. TRACK004.MP3.bak does not match, so 4 is free.
TEST_F(PlayerDrive, AnyEntryTakesANumber) {
  fs::create_directory(dir / "MUSIC" / "TRACK001.MP3");
  touch("track002.mp3");
  fs::create_symlink(dir / "nowhere", dir / "MUSIC" / "TRACK003.MP3");
  touch("TRACK004.MP3.bak");
  EXPECT_EQ(nextTrack(), "TRACK004.MP3");
}

// Names in the extra list count as taken, also ignoring case. With 2 on disk and 1 and 3 listed, 4
// comes next.
TEST_F(PlayerDrive, NamesAListStillHoldsAreTaken) {
  touch("TRACK002.MP3");
  EXPECT_EQ(device::FindFreeFileName(drive, device::kMusicFolder, device::kTrackPattern,
                                     {"track001.mp3", "TRACK003.MP3"}),
            "TRACK004.MP3");
}

TEST_F(PlayerDrive, MissingFolderStartsAtOne) {
  EXPECT_EQ(device::FindFreeFileName(drive, device::kPlaylistFolder, device::kPlaylistPattern),
            "LIST001.PL");
}

TEST_F(PlayerDrive, AllTaken) {
  for (int n = 1; n <= 999; ++n) {
    // 16 bytes hold "TRACK999.MP3" (12 characters) plus its NUL.
    char name[16];
    std::snprintf(name, sizeof name, "TRACK%03d.MP3", n);
    touch(name);
  }
  EXPECT_EQ(nextTrack(), device::kNoFreeName);
}

// The player numbers up to 999: the last number is given out, and nothing past it.
TEST_F(PlayerDrive, TheLastNumberIsGivenOut) {
  // SetUp makes only MUSIC, so the playlist folder is created here.
  fs::create_directories(dir / "PLAYLIST");
  for (int n = 1; n <= 998; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "TRACK%03d.MP3", n);
    touch(name);
    std::snprintf(name, sizeof name, "LIST%03d.PL", n);
    writeFile(dir / "PLAYLIST" / name, "");
  }
  EXPECT_EQ(nextTrack(), "TRACK999.MP3");
  EXPECT_EQ(device::FindFreeFileName(drive, device::kPlaylistFolder, device::kPlaylistPattern),
            "LIST999.PL");
  // take() remembers what it handed out: TRACK999.MP3 is never written to disk, yet the second
  // take finds nothing free.
  device::FreeFileNames names(drive, device::kMusicFolder, device::kTrackPattern, {});
  EXPECT_EQ(names.take(), "TRACK999.MP3");
  EXPECT_EQ(names.take(), device::kNoFreeName);
}

// A default-constructed Drive gives the literal "dameda" instead of a file name.
TEST_F(PlayerDrive, NoFreeNameWithoutADrive) {
  EXPECT_EQ(
      device::FindFreeFileName(platform::Drive(), device::kMusicFolder, device::kTrackPattern),
      "dameda");
  // A folder that is a link on the drive takes no new files.
  fs::create_directory(dir / "elsewhere");
  // The link's target exists, so the refusal comes from the folder being a link, not from a
  // missing folder.
  fs::create_directory_symlink(dir / "elsewhere", dir / "PLAYLIST");
  EXPECT_EQ(device::FindFreeFileName(drive, device::kPlaylistFolder, device::kPlaylistPattern),
            "dameda");
}

// kTrackIndexPath lands on H2.PL at the drive root. The read accepts the same file through a
// lower-case path with the drive letter, and reports through the optional flag that it opened it.
TEST_F(PlayerDrive, WriteAndReadBack) {
  // Different old contents show that the write replaces the file rather than appending to it.
  writeFile(dir / "H2.PL", "1\nTRACK009.MP3\n");
  const std::string bytes = device::encodeTrackIndex({"TRACK001.MP3", "TRACK003.MP3"});
  ASSERT_TRUE(device::writeIndexFile(drive, device::kTrackIndexPath, bytes));
  EXPECT_EQ(readFile(dir / "H2.PL"), bytes);
  bool opened = false;
  EXPECT_EQ(device::readIndexFile(drive, "e:\\h2.pl", IndexKind::TrackIndex, &opened),
            (Names{"TRACK001.MP3", "TRACK003.MP3"}));
  EXPECT_TRUE(opened);
}

// Three million lines under a count of two billion still come back as exactly kMaxIndexRows rows.
TEST_F(PlayerDrive, HostileIndexGivesTheRowsThePlayerHolds) {
  std::string bytes = "2000000000\n";
  for (int i = 0; i < 3'000'000; ++i) bytes += "A\n";
  writeFile(dir / "H2.PL", bytes);
  const Names names = device::readIndexFile(drive, device::kTrackIndexPath, IndexKind::TrackIndex);
  EXPECT_EQ(names, Names(device::kMaxIndexRows, "A"));
}

// A missing file, a folder, a link, no drive, and a path climbing with ".." each read as empty
// with opened set false.
TEST_F(PlayerDrive, UnreadableIndexIsEmpty) {
  writeFile(dir / "secret", "1\nTRACK001.MP3\n");
  fs::create_symlink(dir / "secret", dir / "ROOT.PL");
  fs::create_directory(dir / "H2.PL");
  struct Row {
    const char* name;
    platform::Drive drive;
    const char* path;
  };
  const Row rows[] = {
      {"missing", drive, "\\PLAYLIST\\LIST001.PL"},
      {"a folder", drive, device::kTrackIndexPath},
      {"a link", drive, device::kRootListPath},
      {"no drive", platform::Drive(), device::kTrackIndexPath},
      {"outside the drive", drive, "\\..\\secret"},
  };
  for (const Row& row : rows) {
    // opened starts true, so a call that never writes the flag would fail the check.
    bool opened = true;
    EXPECT_TRUE(device::readIndexFile(row.drive, row.path, IndexKind::Playlist, &opened).empty())
        << row.name;
    EXPECT_FALSE(opened) << row.name;
  }
}

// Writes through a link, into a missing folder, or without a drive all fail. The link's target
// keeps its bytes, and ROOT.PL is still a link, so a refused write neither follows nor replaces
// it.
TEST_F(PlayerDrive, WriteRefusedKeepsEverything) {
  writeFile(dir / "secret", "keep");
  fs::create_symlink(dir / "secret", dir / "ROOT.PL");
  EXPECT_FALSE(device::writeIndexFile(drive, device::kRootListPath, "0,0\n"));
  EXPECT_FALSE(device::writeIndexFile(drive, "\\MISSING\\LIST001.PL", "0\n"));
  EXPECT_FALSE(device::writeIndexFile(platform::Drive(), device::kTrackIndexPath, "0\n"));
  EXPECT_EQ(readFile(dir / "secret"), "keep");
  EXPECT_TRUE(fs::is_symlink(dir / "ROOT.PL"));
}

}  // namespace
