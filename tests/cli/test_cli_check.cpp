// trackdeck-cli check on a temporary player drive: its exit statuses, its
// report, and that a refused repair leaves the drive as it was.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/metadata/mp3bytes.h"
#include "tests/support/clirun.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// A player drive at T/player with one indexed, labelled track; the user's configuration in
// T/config.
class Fixture {
 public:
  // The drive holds one track of four frames, its 1024-byte label under INFO, and an index naming
  // it, so an untouched fixture checks as consistent with exit status 0.
  Fixture() {
    put("MUSIC/TRACK001.MP3", mp3bytes::frames(4));
    put("INFO/TRACK001.MP3", std::string(1024, '\0'));
    put("H2.PL", "1\nTRACK001.MP3\n");
  }
  [[nodiscard]] fs::path root() const { return tmp_ / "player"; }
  void put(const std::string& relative, std::string_view bytes) const {
    testsupport::writeFile(root() / relative, bytes);
  }
  [[nodiscard]] bool has(const std::string& relative) const {
    return fs::exists(root() / relative);
  }
  [[nodiscard]] testsupport::CliResult run(const std::vector<std::string>& args) const {
    return testsupport::runCli(args, tmp_.path());
  }

 private:
  testsupport::TempDir tmp_;
};

// A writer's lock on the drive's root for as long as it lives.
class HeldLock {
 public:
  // The directory itself is opened and locked with flock, which blocks until the exclusive lock is
  // granted. O_CLOEXEC keeps the descriptor, and with it the lock, from being inherited by the CLI
  // processes the test starts.
  explicit HeldLock(const fs::path& root)
      : fd_(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
  }
  // Closing the descriptor releases the flock. Copying is deleted because two copies would close
  // the same descriptor twice.
  ~HeldLock() { ::close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

// A zero-byte track file that no index names is the one finding the check reports and a repair
// deletes.
void zeroLengthTrack(const Fixture& f) { f.put("MUSIC/TRACK002.MP3", ""); }

// An empty setUp leaves the drive as the Fixture made it, and an empty lastLine skips the stdout
// check.
struct StatusCase {
  const char* name;
  std::function<void(const Fixture&)> setUp;
  std::vector<std::string> args;  // "DRIVE" stands for the drive's folder
  int status;
  std::string lastLine;  // of stdout; empty when stdout is not checked
};

TEST(CliCheck, ExitStatus) {
  const std::vector<StatusCase> cases = {
      {"consistent drive", {}, {"DRIVE"}, 0, "the drive is consistent"},
      {"consistent drive, repair", {}, {"--repair", "DRIVE"}, 0, "the drive is consistent"},
      {"problem found", zeroLengthTrack, {"DRIVE"}, 1, "1 problem found"},
      {"problem repaired", zeroLengthTrack, {"--repair", "DRIVE"}, 0, "1 problem repaired"},
      {"problem the repair leaves",
       [](const Fixture& f) {
         // Seventeen playlists exist on the drive, but ROOT.PL lists only the first sixteen, so
         // the check reports one problem that the repair does not fix, with exit status 1.
         std::string root = "16,16\n";
         for (int i = 1; i <= 17; ++i) {
           // The extra zero pads one-digit numbers: i=7 gives "LIST007", and i=17 gives "LIST017".
           const std::string name = "LIST0" + std::string(i < 10 ? "0" : "") + std::to_string(i);
           f.put("PLAYLIST/" + name + ".PL", "0\n");
           f.put("PLAYLIST/" + name + ".inf", std::string(1024, '\0'));
           if (i <= 16) root += "\\" + name + ".PL\n";
         }
         f.put("ROOT.PL", root);
       },
       {"--repair", "DRIVE"},
       1,
       "1 problem found, 0 repaired"},
      {"no DRIVE", {}, {"--repair"}, 2, ""},
      {"unknown option", {}, {"--fix", "DRIVE"}, 2, ""},
      {"unknown drive letter", {}, {"q:"}, 2, ""},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh Fixture, so a repair in one case cannot affect the next.
    Fixture f;
    if (c.setUp) c.setUp(f);
    std::vector<std::string> args = {"check"};
    // The "DRIVE" placeholder is replaced by this fixture's own root, and every other argument
    // passes through unchanged.
    for (const std::string& arg : c.args) args.push_back(arg == "DRIVE" ? f.root().string() : arg);
    const testsupport::CliResult result = f.run(args);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    if (!c.lastLine.empty()) {
      // ASSERT stops the whole test at the first case whose output ends differently, so the
      // remaining cases are not run.
      ASSERT_TRUE(result.out.ends_with(c.lastLine + "\n")) << result.out;
    }
    // stderr must be empty exactly when the status is not 2, so usage errors must write to stderr
    // and every other outcome must not.
    EXPECT_EQ(result.err.empty(), c.status != 2) << result.err;
  }
}

TEST(CliCheck, ReportsEachFindingAndWhatWasRepaired) {
  Fixture f;
  zeroLengthTrack(f);
  const auto found = f.run({"check", f.root().string()});
  EXPECT_EQ(found.out,
            "  incomplete track file: \\MUSIC\\TRACK002.MP3 (zero bytes, named by no index)\n"
            "1 problem found\n");
  const auto repaired = f.run({"check", "--repair", f.root().string()});
  EXPECT_EQ(repaired.out,
            "  incomplete track file: \\MUSIC\\TRACK002.MP3 (zero bytes, named by no index), "
            "repaired\n"
            "1 problem repaired\n");
  EXPECT_FALSE(f.has("MUSIC/TRACK002.MP3"));
}

TEST(CliCheck, BusyDriveOrUnreadableIndexLeavesTheDriveAlone) {
  Fixture f;
  f.put("MUSIC/.TRACK002.MP3.tmp-Ab12Cd", "partial");
  zeroLengthTrack(f);
  {
    // The lock is released at the closing brace, so the second half fails only because of the
    // unreadable index, not because the drive is busy.
    const HeldLock writer(f.root());
    const auto busy = f.run({"check", "--repair", f.root().string()});
    EXPECT_EQ(busy.status, 1);
    EXPECT_NE(busy.err.find("busy"), std::string::npos) << busy.err;
  }
  fs::remove(f.root() / "H2.PL");
  // A directory under the index's name makes H2.PL exist but impossible to read as a file.
  fs::create_directory(f.root() / "H2.PL");
  const auto unreadable = f.run({"check", "--repair", f.root().string()});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_NE(unreadable.err.find("H2.PL cannot be read"), std::string::npos) << unreadable.err;
  // Both the stray temporary file and the zero-length track survive both refused repairs.
  EXPECT_TRUE(f.has("MUSIC/.TRACK002.MP3.tmp-Ab12Cd"));
  EXPECT_TRUE(f.has("MUSIC/TRACK002.MP3"));
}

// A writer that finishes within the wait every writer grants is waited for,
// by the check as by its repair.
TEST(CliCheck, WaitsForAWriterAsLongAsWritersDo) {
  Fixture f;
  zeroLengthTrack(f);
  // The writer holds the lock for three seconds. Without --repair, status 1 reports the
  // zero-length track. With --repair, status 0 is reached only after the repair has taken the lock
  // and removed the track.
  for (const bool repair : {false, true}) {
    SCOPED_TRACE(repair ? "check --repair" : "check");
    // The latch ensures the lock is held before the CLI starts, so the CLI always meets a held
    // lock.
    std::latch held(1);
    // The jthread joins at the end of each iteration, so the second pass starts only after the
    // first writer has released the lock.
    std::jthread writer([&] {
      const HeldLock lock(f.root());
      held.count_down();
      std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    });
    held.wait();
    std::vector<std::string> args = {"check", f.root().string()};
    if (repair) args.insert(args.begin() + 1, "--repair");
    const auto result = f.run(args);
    EXPECT_EQ(result.status, repair ? 0 : 1) << result.out << result.err;
  }
}

}  // namespace
