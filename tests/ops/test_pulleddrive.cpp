// A track write whose drive is pulled in the middle, a write of this process
// beside a trackdeck-cli writing to the same drive, and a drive another
// program filled to its last block.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <latch>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ops/drivecheck.h"
#include "ops/trackops.h"
#include "ops/workspace.h"
#include "ops/workspacestate.h"
#include "ops/writesession.h"
#include "platform/diskspace.h"
#include "platform/drivetable.h"
#include "tests/metadata/mp3bytes.h"
#include "tests/playlists/playerdrive.h"
#include "tests/support/clirun.h"
#include "tests/support/opssettings.h"
#include "tests/support/tmpfs.h"

namespace {

namespace fs = std::filesystem;

using playlisttest::PlayerDrive;

using testsupport::Tmpfs;

// A distinct MP3 file outside the drive; its name makes its audio its own.
std::string pcFile(const PlayerDrive& d, const std::string& name, std::size_t frames) {
  const fs::path path = d.outside() / "pc" / (name + ".mp3");
  testsupport::writeFile(path, mp3bytes::recording(frames, name) + mp3bytes::id3v1(name));
  return path.string();
}

std::vector<std::string> entriesOf(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.push_back(fs::relative(entry.path(), folder).string());
  return names;
}

TEST(PulledDrive, TheWriteStopsAndNothingGoesIntoTheEmptyMountPoint) {
  // The next tracks are being copied meanwhile: the pull meets copies under way.
  struct Case {
    const char* when;
    int after;  // tracks copied when the drive goes
  };
  const Case cases[] = {{"after the first track", 1}, {"after the third track", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    PlayerDrive d;
    Tmpfs mount(d.root(), "size=64M");
    if (!mount.ok()) GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.why();
    d.put("H2.PL", "0\n");
    fs::create_directories(d.root() / "MUSIC");
    // More than one block of the copy (1 MB) each, so a pull can come inside one.
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) files.push_back(pcFile(d, "track " + std::to_string(i), 3600));

    ops::Workspace ws = ops::loadWorkspace(d.drive());
    ASSERT_EQ(ops::addFiles(ws, files).added, 5);
    bool pulled = false;
    const ops::TrackWriteReport report = ops::writeTracks(
        ws, testsupport::withProgress([&](int done, int, std::int64_t, std::int64_t) {
          if (done == c.after && !pulled) pulled = ::umount2(d.root().c_str(), MNT_DETACH) == 0;
          return true;
        }));

    ASSERT_TRUE(pulled) << std::strerror(errno);
    EXPECT_EQ(report.error, ops::kGone) << report.message();
    EXPECT_EQ(entriesOf(d.root()), std::vector<std::string>{}) << "written into the mount point";
  }
}

// The source each name of H2.PL is a copy of, sorted; "?" for a file that is no source.
std::vector<std::string> indexedSources(const PlayerDrive& d,
                                        const std::vector<std::string>& sources) {
  std::map<std::string, std::string> byBytes;
  for (const std::string& source : sources) byBytes[testsupport::readFile(source)] = source;
  std::istringstream index(d.get("H2.PL"));
  std::string name;
  std::getline(index, name);  // the count
  std::vector<std::string> found;
  while (std::getline(index, name)) {
    const auto it = byBytes.find(d.get("MUSIC/" + name));
    found.push_back(it == byBytes.end() ? "? " + name : it->second);
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(PulledDrive, AWriteOfThisProcessBesideACliAddKeepsBoth) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    PlayerDrive d;
    d.put("H2.PL", "0\n");
    fs::create_directories(d.root() / "MUSIC");
    std::vector<std::string> cli = {"add", d.root().string()};
    std::vector<std::string> mine;
    for (int i = 0; i < 5; ++i) {
      cli.push_back(pcFile(d, "cli " + std::to_string(i), 200));
      mine.push_back(pcFile(d, "ops " + std::to_string(i), 200));
    }

    std::latch start(2);
    testsupport::CliResult added;
    std::jthread other([&] {
      start.arrive_and_wait();
      added = testsupport::runCli(cli, d.outside());
    });
    start.arrive_and_wait();
    {
      std::string why;
      auto ws = ops::lockAndRead(d.drive(), false, why);
      ASSERT_TRUE(ws) << why;
      ASSERT_EQ(ops::addFiles(*ws, mine).added, 5);
      const ops::TrackWriteReport report = ops::writeTracks(*ws, {});
      EXPECT_EQ(report.message(), "");
    }  // the lock goes with the workspace
    other.join();
    EXPECT_EQ(added.status, 0) << added.err;

    std::vector<std::string> all = mine;
    all.insert(all.end(), cli.begin() + 2, cli.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(indexedSources(d, all), all) << d.get("H2.PL");
  }
}

// Writes a file until the file system refuses a single byte more.
void fillUp(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  for (const std::size_t chunk : {std::size_t{65536}, std::size_t{512}, std::size_t{1}}) {
    const std::string bytes(chunk, 'x');
    while (::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(chunk)) {
    }
  }
  ::close(fd);
  ASSERT_EQ(platform::queryDiskSpace(file.parent_path()).free, 0) << "the drive is not full";
}

TEST(FullDrive, DeleteAndRepairStillWork) {
  PlayerDrive d;
  Tmpfs mount(d.root(), "size=1M");
  if (!mount.ok()) GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.why();
  d.put("H2.PL", "0\n");
  fs::create_directories(d.root() / "MUSIC");
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i) files.push_back(pcFile(d, "full " + std::to_string(i), 100));
  {
    ops::Workspace ws = ops::loadWorkspace(d.drive());
    ASSERT_EQ(ops::addFiles(ws, files).added, 4);
    ASSERT_EQ(ops::writeTracks(ws, {}).message(), "");
  }
  ASSERT_TRUE(fs::exists(d.root() / "INFO/TRACK001.MP3"));
  fillUp(d.root() / "filler");

  ops::Workspace ws = ops::loadWorkspace(d.drive());
  ws.tracks[0].selected = true;
  const ops::KillReport killed = ops::killRows(ws, ops::List::Tracks);
  EXPECT_EQ(killed.message(), "");
  EXPECT_EQ(d.get("H2.PL"), "3\nTRACK002.MP3\nTRACK003.MP3\nTRACK004.MP3\n");
  EXPECT_FALSE(fs::exists(d.root() / "MUSIC/TRACK001.MP3"));

  // What a killed delete and a foreign program leave, on a drive full again.
  d.put("H2.PL", "4\nTRACK002.MP3\nTRACK003.MP3\nTRACK003.MP3\nTRACK004.MP3\n");
  d.put("MUSIC/.TRACK002.MP3.delete", "");
  d.put("MUSIC/.delete-recorded", "");
  fillUp(d.root() / "filler3");
  const ops::CheckReport repaired =
      ops::checkDrive(ops::toDriveRef(d.drive()), ops::CheckMode::Repair, {});
  EXPECT_EQ(repaired.error, "");
  EXPECT_TRUE(repaired.consistent());
  EXPECT_EQ(d.get("H2.PL"), "2\nTRACK003.MP3\nTRACK004.MP3\n");
  EXPECT_FALSE(fs::exists(d.root() / "MUSIC/TRACK002.MP3"));
  EXPECT_FALSE(fs::exists(d.root() / "MUSIC/.TRACK002.MP3.delete"));
  EXPECT_FALSE(fs::exists(d.root() / "MUSIC/.delete-recorded"));
}

}  // namespace
