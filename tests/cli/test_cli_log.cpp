// trackdeck-cli and the drive log: what a write, a refusal and a failure leave in it, and `log`.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/metadata/mp3bytes.h"
#include "tests/support/clirun.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/tempdir.h"
#include "tests/support/tmpfs.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CliResult;

// A player at T/player with one stored track, MP3 files in T/pc, the log in T/state.
class Fixture {
 public:
  // H2.PL starts as "0\n", an index naming no tracks; the last test shows one add turning it into
  // "1\nTRACK001.MP3\n". The pc folder is made here because mp3() writes its files into it.
  Fixture() {
    testsupport::writeFile(root() / "H2.PL", "0\n");
    fs::create_directories(tmp_ / "pc");
  }
  [[nodiscard]] fs::path root() const { return tmp_ / "player"; }
  // run() hands the CLI tmp_ as its base, so the log lands under tmp_/state; the last test blocks
  // that folder by putting a file named state in its place.
  [[nodiscard]] std::string log() const {
    return testsupport::readFile(tmp_ / "state" / "trackdeck" / "trackdeck.log");
  }
  // The name goes into both the ID3v1 tag and the recording, so two files never share bytes. The
  // default of 3 frames stays small; the failure test asks for 6000 to overflow a 1 MB tmpfs and
  // 600 to pass a 64 KB file limit.
  [[nodiscard]] std::string mp3(const std::string& name, std::size_t frames = 3) const {
    const fs::path path = tmp_ / "pc" / name;
    testsupport::writeFile(path, mp3bytes::id3v1(name) + mp3bytes::recording(frames, name));
    return path.string();
  }
  CliResult run(const std::vector<std::string>& args) const {
    return testsupport::runCli(args, tmp_.path());
  }
  [[nodiscard]] const testsupport::TempDir& tmp() const { return tmp_; }

 private:
  testsupport::TempDir tmp_;
};

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Each log entry is a header line, the drive path and two spaces before the command and its
// action, followed by an indented summary line. So `log --lines N` counts lines, not entries.
TEST(CliLog, WritesAndDeletesAreLoggedAndTheTailPrinted) {
  Fixture f;
  // With nothing logged, stdout stays empty so a script reads no entries, the explanation goes to
  // stderr, and the status is still 0.
  const CliResult empty = f.run({"log"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
  EXPECT_TRUE(has(empty.err, "nothing has been logged yet")) << empty.err;

  ASSERT_EQ(f.run({"add", f.root().string(), f.mp3("a.mp3"), f.mp3("b.mp3")}).status, 0);
  ASSERT_EQ(f.run({"rm", f.root().string(), "TRACK001.MP3"}).status, 0);
  ASSERT_EQ(f.run({"playlist", "new", f.root().string(), "Mix"}).status, 0);
  const std::string log = f.log();
  EXPECT_TRUE(has(log, f.root().string() + "  add/write\n    2 tracks written\n")) << log;
  EXPECT_TRUE(has(log, "  rm/kill\n    1 row removed\n")) << log;
  EXPECT_TRUE(has(log, "  playlist new\n    done\n")) << log;
  EXPECT_TRUE(has(log, ": " + f.root().string())) << "the letter, then the folder: " << log;

  const CliResult all = f.run({"log", "--lines", "100"});
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.out, log);
  // Two lines are exactly the header and summary of the last entry, the playlist new.
  const CliResult two = f.run({"log", "--lines", "2"});
  EXPECT_TRUE(two.out.ends_with("  playlist new\n    done\n")) << two.out;
  EXPECT_EQ(std::count(two.out.begin(), two.out.end(), '\n'), 2) << two.out;
  // A count that is not a number is a command-line error, status 2, like any other usage mistake.
  const CliResult none = f.run({"log", "--lines", "x"});
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(has(none.err, "usage")) << none.err;
}

TEST(CliLog, ARefusedAndAFailedWriteAreLoggedWithTheReason) {
  {
    Fixture f;
    // The tmpfs is mounted over the player folder and hides the H2.PL the fixture wrote there,
    // which is why the add below needs --init.
    testsupport::Tmpfs mount(f.root(), "size=1M");
    if (!mount.ok()) GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.why();
    const CliResult r = f.run({"add", "--init", f.root().string(), f.mp3("big.mp3", 6000)});
    EXPECT_EQ(r.status, 1);
    const std::string log = f.log();
    EXPECT_TRUE(has(log, "add/write\n    0 tracks written, 1 file failed\n")) << log;
    // A failed file is named in the log by its full source path under tmp/pc.
    EXPECT_TRUE(has(log, f.tmp().path().string() + "/pc/big.mp3")) << log;
    EXPECT_TRUE(has(log, "full")) << log;
  }
  {
    Fixture f;
    const std::string big = f.mp3("big.mp3", 600);  // about 250 KB
    CliResult r;
    {
      // A copy that cannot grow past 64 KB fails as on a drive that goes mid-write.
      const testsupport::FileSizeLimit limit(64 * 1024);
      // The limit lives only in this block, so it covers the CLI run and is lifted before the log
      // is read.
      r = f.run({"add", f.root().string(), big});
    }
    EXPECT_EQ(r.status, 1);
    const std::string log = f.log();
    EXPECT_TRUE(has(log, "0 tracks written, 1 file failed")) << log;
    // "File too large" is the system's text for EFBIG, which a write past the file size limit
    // gets. The log keeps it as given.
    EXPECT_TRUE(has(log, "File too large")) << "the system's error: " << log;
  }
}

// Making state a file stops the log's folder from being created. The add must still finish with
// status 0, and the index must show the track.
TEST(CliLog, AnOperationStandsWhenTheLogCannotBeWritten) {
  Fixture f;
  testsupport::writeFile(f.tmp() / "state", "a file where the log's folder should be");
  const CliResult r = f.run({"add", f.root().string(), f.mp3("a.mp3")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(testsupport::readFile(f.root() / "H2.PL"), "1\nTRACK001.MP3\n");
}

}  // namespace
