// Pending rows from dropped files and the M3U lists among them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/drivetable.h"
#include "tests/metadata/mp3bytes.h"
#include "tests/tracks/trackfixture.h"
#include "tracks/pending.h"
#include "tracks/sourcefile.h"

namespace {

namespace fs = std::filesystem;
using trackstest::row;

// 20 frames of MPEG-1 Layer III: the least a file needs to be taken as audio.
const std::string kAudio = mp3bytes::frames(20);

// Runs a test with the process's current folder set to another one.
class CurrentFolder {
 public:
  // The old folder is saved before the change and restored by the destructor, so the change lasts
  // only for the object's scope; the current folder belongs to the whole process, so anything else
  // run meanwhile sees it too.
  explicit CurrentFolder(const fs::path& folder) : old_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~CurrentFolder() { fs::current_path(old_); }
  // Copying is deleted so the folder is restored once, by the one object that changed it.
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  fs::path old_;
};

TEST(AddPendingTrack, AddsRegularFilesOnly) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "a.mp3", kAudio);
  testsupport::writeFile(dir / "b.mp3", kAudio);
  fs::create_directories(dir / "folder.mp3");
  // With two rows already, the first added row gets key (2 + 1) x 10 = 30 and the next 40, the
  // same rule appendRow is tested for in the row list tests.
  tracks::Rows rows{row("TRACK001.MP3", false), row("TRACK002.MP3", false)};
  const std::string a = (dir / "a.mp3").string();
  EXPECT_TRUE(tracks::AddPendingTrack(rows, a));
  EXPECT_TRUE(tracks::AddPendingTrack(rows, (dir / "b.mp3").string()));
  // Preset so the check proves whyNot is cleared to empty, not left as it was.
  std::string whyNot = "stale";
  EXPECT_FALSE(tracks::AddPendingTrack(rows, (dir / "folder.mp3").string(), &whyNot));
  EXPECT_EQ(whyNot, "") << "a folder is skipped silently";
  whyNot = "stale";
  EXPECT_FALSE(tracks::AddPendingTrack(rows, (dir / "missing.mp3").string(), &whyNot));
  EXPECT_EQ(whyNot, "") << "a missing file is skipped silently";
  // Files are not checked against the rows already there; the same path gets a second row.
  EXPECT_TRUE(tracks::AddPendingTrack(rows, a)) << "the same file may be added twice";
  // Two rows from the start, plus a.mp3, b.mp3 and a.mp3 again.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[2].caption, a);
  EXPECT_EQ(rows[2].key, 30);
  EXPECT_EQ(rows[3].key, 40);
  EXPECT_EQ(rows[4].caption, a);
  for (std::size_t i = 2; i < rows.size(); ++i) {
    // Every row added from a file is pending, not stored.
    EXPECT_TRUE(rows[i].pending()) << "row " << i;
  }
}

// Files whose read may never end: nothing opens them, and the kernel's are named.
TEST(AddPendingTrack, FilesThatCouldBlockAreNeverRead) {
  testsupport::TempDir dir;
  // Opening a fifo for reading waits until a writer appears, and none does here.
  ASSERT_EQ(::mkfifo((dir / "pipe.mp3").c_str(), 0644), 0);
  const struct {
    std::string path;
    const char* whyNot;
  } cases[] = {
      {(dir / "pipe.mp3").string(), ""},  // passed over like a folder: its open would wait
      {"/dev/null", ""},
      {"/proc/kmsg", "a file of the system (/proc), not music"},
      {"/proc/self/status", "a file of the system (/proc), not music"},
      {"/sys/kernel/uevent_seqnum", "a file of the system (/sys), not music"},
  };
  for (const auto& c : cases) {
    // Some of these kernel files are absent in some environments; a missing one is passed over
    // instead of failing.
    if (!fs::exists(c.path)) continue;
    std::string whyNot = "stale";
    EXPECT_FALSE(tracks::readPendingTrack(c.path, &whyNot, {})) << c.path;
    // The fifo and /dev/null are passed over with no reason, while files under /proc and /sys get
    // one that names their mount.
    EXPECT_EQ(whyNot, c.whyNot) << c.path;
  }
}

// The bound a source on a network mount must answer within: a read that
// hangs (here a fifo's open, which waits for a writer) is given up on in time.
TEST(AddPendingTrack, ASourceThatDoesNotAnswerIsGivenUpOnInTime) {
  testsupport::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "stalled.mp3").c_str(), 0644), 0);
  testsupport::writeFile(dir / "a.mp3", kAudio);
  // The fifo's open never returns, so answersWithin must give up and return false once its 200 ms
  // bound passes, without waiting for the open.
  EXPECT_FALSE(tracks::answersWithin(dir / "stalled.mp3", std::chrono::milliseconds(200)));
  // Ten seconds is a generous bound for reading a small local file.
  EXPECT_TRUE(tracks::answersWithin(dir / "a.mp3", std::chrono::seconds(10)));
}

// Bytes of a fixed generator with no 0xFF, so no frame sync can appear.
std::string bytesWithoutSync(std::size_t count) {
  // A linear congruential generator with a fixed seed gives the same bytes on every run; the
  // multiply and add wrap modulo 2^32 because state is unsigned.
  std::string out;
  std::uint32_t state = 12345;
  while (out.size() < count) {
    state = state * 1103515245u + 12345u;
    // The top eight bits of the state are taken, and any byte equal to 0xFF is dropped, so the
    // loop draws until count bytes are kept.
    const auto byte = static_cast<char>(state >> 24);
    if (byte != '\xff') out += byte;
  }
  return out;
}

// The bytes decide, not the name: a .txt file and a file with no extension are added when they
// hold frames, while an empty file, text, noise and a list named .m3u are refused.
TEST(AddPendingTrack, OnlyMpegAudioGoesIn) {
  struct Case {
    const char* name;
    std::string bytes;
    bool added;
  };
  const Case cases[] = {
      {"empty.mp3", "", false},
      {"notes.mp3", "these are no frames\nroot:x:0:0:root:/root:/bin/bash\n", false},
      {"noise.mp3", bytesWithoutSync(20000), false},
      {"inner.m3u", "a.mp3\nb.mp3\n", false},
      {"song.txt", kAudio, true},
      {"song", kAudio, true},
      {"tagged.MP3", mp3bytes::id3v2(3, mp3bytes::frameV3("TIT2", mp3bytes::text("T"))) + kAudio,
       true},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, so no case sees another's file.
    testsupport::TempDir dir;
    testsupport::writeFile(dir / c.name, c.bytes);
    tracks::Rows rows;
    std::string whyNot = "stale";
    EXPECT_EQ(tracks::AddPendingTrack(rows, (dir / c.name).string(), &whyNot), c.added) << c.name;
    EXPECT_EQ(rows.size(), c.added ? 1u : 0u) << c.name;
    // Here a refused file always gets a reason, unlike a folder or a missing file, which are
    // skipped silently.
    EXPECT_EQ(whyNot.empty(), c.added) << c.name << ": " << whyNot;
  }
}

TEST(AddPendingTrack, FixturesGoIn) {
  // The build's test setup must set this variable to the source tree, or the test fails at once.
  const char* source = std::getenv("TRACKDECK_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(source) / "tests" / "fixtures")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".mp3" && ext != ".mp2") continue;
    ++seen;
    tracks::Rows rows;
    std::string whyNot;
    EXPECT_TRUE(tracks::AddPendingTrack(rows, entry.path().string(), &whyNot))
        << entry.path().filename() << ": " << whyNot;
  }
  // Proves the folder held at least one fixture, so the test cannot pass without checking any
  // file.
  EXPECT_GT(seen, 0);
}

// Only a last component ending in ".m3u", in any case, counts: ".m3u8", a folder named ".m3u" and
// a bare "m3u" with no dot do not.
TEST(M3uList, ExtensionIgnoresCase) {
  EXPECT_TRUE(tracks::isM3uList("/x/list.m3u"));
  EXPECT_TRUE(tracks::isM3uList("/x/LIST.M3U"));
  EXPECT_TRUE(tracks::isM3uList("a.b.M3u"));
  EXPECT_FALSE(tracks::isM3uList("/x/list.m3u8"));
  EXPECT_FALSE(tracks::isM3uList("/x.m3u/list"));
  EXPECT_FALSE(tracks::isM3uList("m3u"));
}

// Paths in the table are relative to the test's temporary folder T, which
// holds the drive d: (T/D), a current folder (T/cwd) and the PC files.
struct ListCase {
  const char* what;
  const char* list;                // where the list lies
  std::string bytes;               // its contents; "@" stands for T
  std::vector<const char*> files;  // files that exist
  std::vector<const char*> added;  // the rows, in order
};

std::string withRoot(std::string text, const std::string& root) {
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
    text.replace(at, 1, root);
    at += root.size();
  }
  return text;
}

// One M3U piece's length, so anything after it on the line starts a new piece.
const std::string kLong999(999, 'x');

TEST(M3uList, Forms) {
  // Where both readings of a relative line name files, the current folder's comes first. A line
  // starting with "/" is a host path even in a list on the drive, so "/music/a.mp3" adds nothing
  // although D/music/a.mp3 exists.
  const ListCase cases[] = {
      {"rooted at the list's drive",
       "D/lists/l.m3u",
       "\\music\\a.mp3\n",
       {"D/music/a.mp3"},
       {"D/music/a.mp3"}},
      // As the players of the host write them: "/" starts a host path, wherever the list lies.
      {"an absolute host path in a list on the drive",
       "D/lists/l.m3u",
       "@/pc/a.mp3\n",
       {"pc/a.mp3", "D/music/a.mp3"},
       {"pc/a.mp3"}},
      {"/ is not the drive's root", "D/lists/l.m3u", "/music/a.mp3\n", {"D/music/a.mp3"}, {}},
      {"an absolute host path in a list on the host",
       "pc/l.m3u",
       "@/pc/a.mp3\n",
       {"pc/a.mp3"},
       {"pc/a.mp3"}},
      {"relative, both attempts",
       "D/lists/l.m3u",
       "sub\\b.mp3\n",
       {"D/lists/sub/b.mp3", "cwd/sub/b.mp3"},
       {"cwd/sub/b.mp3", "D/lists/sub/b.mp3"}},
      {"relative, list folder only",
       "D/lists/l.m3u",
       "sub/b.mp3\n",
       {"D/lists/sub/b.mp3"},
       {"D/lists/sub/b.mp3"}},
      {"drive path through the table",
       "D/lists/l.m3u",
       "d:\\x\\c.mp3\n",
       {"D/x/c.mp3"},
       {"D/x/c.mp3"}},
      {"last line without line end",
       "D/lists/l.m3u",
       "a.mp3\nb.mp3",
       {"D/lists/a.mp3", "D/lists/b.mp3"},
       {"D/lists/a.mp3", "D/lists/b.mp3"}},
      {"list at the drive root", "D/l.m3u", "a.mp3\n", {"D/a.mp3"}, {"D/a.mp3"}},
      {"CRLF lines",
       "D/lists/l.m3u",
       "a.mp3\r\nb.mp3\r\n",
       {"D/lists/a.mp3", "D/lists/b.mp3"},
       {"D/lists/a.mp3", "D/lists/b.mp3"}},
      {"comments and blank lines add nothing",
       "D/lists/l.m3u",
       "#EXTM3U\n\n#EXTINF:1,a\na.mp3\n",
       {"D/lists/a.mp3"},
       {"D/lists/a.mp3"}},
      {"UTF-8 names and a BOM",
       "D/lists/l.m3u",
       "\xef\xbb\xbf\xe6\x9b\xb2/\xc3\xa4.mp3\n",
       {"D/lists/\xe6\x9b\xb2/\xc3\xa4.mp3"},
       {"D/lists/\xe6\x9b\xb2/\xc3\xa4.mp3"}},
      // "ソ" is 0x83 0x5C in CP932: its second byte must not split the name.
      {"CP932 names",
       "D/lists/l.m3u",
       "\x83\x5c\\\x8b\xc8.mp3\n",
       {"D/lists/\xe3\x82\xbd/\xe6\x9b\xb2.mp3"},
       {"D/lists/\xe3\x82\xbd/\xe6\x9b\xb2.mp3"}},
      {"a line over 999 bytes is several entries",
       "D/lists/l.m3u",
       kLong999 + "a.mp3\n",
       {"D/lists/a.mp3"},
       {"D/lists/a.mp3"}},
      {"a list that does not exist", "D/lists/none.m3u", "", {"D/lists/a.mp3"}, {}},
      {"a file URL names its file",
       "D/lists/l.m3u",
       "file://@/pc/a.mp3\n",
       {"pc/a.mp3"},
       {"pc/a.mp3"}},
      {"a CR alone ends a line",
       "D/lists/l.m3u",
       "a.mp3\rb.mp3\r",
       {"D/lists/a.mp3", "D/lists/b.mp3"},
       {"D/lists/a.mp3", "D/lists/b.mp3"}},
      {"a comment is no file name, even where a file is so named",
       "D/lists/l.m3u",
       "#a.mp3\n",
       {"D/lists/#a.mp3", "cwd/#a.mp3"},
       {}},
      {"run from its own folder, each line once",
       "cwd/l.m3u",
       "a.mp3\nsub\\b.mp3\n",
       {"cwd/a.mp3", "cwd/sub/b.mp3"},
       {"cwd/a.mp3", "cwd/sub/b.mp3"}},
  };
  for (const ListCase& c : cases) {
    testsupport::TempDir dir;
    const std::string root = dir.path().string();
    fs::create_directories(dir / "D");
    fs::create_directories(dir / "cwd");
    // d: is the test's folder D, and z: maps to /.
    const platform::DriveTable table({{'d', dir / "D", ""}, {'z', "/", ""}});
    for (const char* file : c.files) testsupport::writeFile(dir / file, kAudio);
    // A case with empty bytes writes no list, which is how the missing-list case is made.
    if (!c.bytes.empty()) testsupport::writeFile(dir / c.list, withRoot(c.bytes, root));
    tracks::Rows rows;
    {
      // The current folder is T/cwd only while names are expanded; the block restores it before
      // the rows are checked.
      const CurrentFolder cwd(dir / "cwd");
      // Expansion yields candidates that may name nothing, and AddPendingTrack drops those, so the
      // rows that remain are what the case checks.
      for (const std::string& name : tracks::expandDroppedNames({(dir / c.list).string()}, table)) {
        (void)tracks::AddPendingTrack(rows, name);  // candidates that name nothing are skipped
      }
    }
    std::vector<std::string> expected;
    // Expected paths are the case's relative names under T, joined with "/".
    for (const char* added : c.added) expected.push_back(root + "/" + added);
    std::vector<std::string> captions;
    for (const auto& r : rows) captions.push_back(r.caption);
    EXPECT_EQ(captions, expected) << c.what;
  }
}

// The two rules give different paths to one file when the list is reached
// through a link to the current folder: still one row, the first candidate's.
TEST(M3uList, SameFileUnderBothRulesOnce) {
  testsupport::TempDir dir;
  fs::create_directories(dir / "cwd");
  // Read through the link, the list folder's reading gives alias/a.mp3 and the current folder's
  // gives cwd/a.mp3, two names for one file.
  fs::create_directory_symlink(dir / "cwd", dir / "alias");
  testsupport::writeFile(dir / "cwd" / "a.mp3", kAudio);
  testsupport::writeFile(dir / "cwd" / "l.m3u", "a.mp3\n");
  const platform::DriveTable table({{'z', "/", ""}});
  const CurrentFolder cwd(dir / "cwd");
  const auto names = tracks::expandDroppedNames({(dir / "alias" / "l.m3u").string()}, table);
  // Only the current folder's reading, the first candidate, is kept.
  EXPECT_EQ(names, std::vector<std::string>{(dir / "cwd" / "a.mp3").string()});
}

TEST(M3uList, LinesLeftOutAreNamedWithTheirReason) {
  testsupport::TempDir dir;
  const std::string longLine = std::string(999, 'x');
  // The #EXTM3U comment and here.mp3, which exists, are not told; each other line is told once, in
  // list order.
  testsupport::writeFile(dir / "l.m3u", "#EXTM3U\ngone.mp3\nhttp://radio.example/a\n" + longLine +
                                            "b.mp3\nq:\\y.mp3\nhere.mp3\n");
  testsupport::writeFile(dir / "here.mp3", kAudio);
  const platform::DriveTable table({{'z', "/", ""}});
  const CurrentFolder cwd(dir.path());
  std::vector<std::string> told;
  for (const auto& line : tracks::listLinesLeftOut({(dir / "l.m3u").string()}, table))
    told.push_back(line.text + ": " + line.reason);
  // The long line is told by its first 999 bytes, and the drive line is shown with "/" as its
  // separator.
  const std::vector<std::string> expected = {
      "gone.mp3: not on this computer", longLine + ": longer than a list line may be",
      "http://radio.example/a: a network address, not a file of this computer",
      "q:/y.mp3: no drive q: in the drive table"};
  EXPECT_EQ(told, expected);
}

TEST(M3uList, OtherNamesPassUnchangedInOrder) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "l.M3U", "a.mp3\n");
  const platform::DriveTable table({{'z', "/", ""}});
  // Over 400 characters and naming nothing that exists, yet passed on as given.
  const std::string longName = (dir / std::string(200, 'n')).string() + "/" + std::string(200, 'm');
  const auto names =
      tracks::expandDroppedNames({"/x/one.m3u8", (dir / "l.M3U").string(), longName}, table);
  // The one line of l.M3U gives two candidates, its reading in the list's folder and in the
  // current folder, which is not that folder here, so there are four names in all.
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], "/x/one.m3u8") << "an m3u8 file is a track";
  EXPECT_EQ(names[3], longName) << "names are not cut at 259 characters";
}

}  // namespace
