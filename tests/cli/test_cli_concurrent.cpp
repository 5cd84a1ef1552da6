// Two trackdeck-cli writing to one drive at once: the drive's lock lets both
// finish, and neither loses nor brings back what the other changed.
#include <algorithm>
#include <filesystem>
#include <latch>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/metadata/mp3bytes.h"
#include "tests/support/clirun.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

using Result = testsupport::CliResult;

constexpr int kRounds = 5;

// A player drive with an empty index, MP3 files on the PC, and a scratch
// folder for each of the two processes.
class Fixture {
 public:
  Fixture() {
    testsupport::writeFile(root() / "H2.PL", "0\n");
    fs::create_directories(root() / "MUSIC");
  }
  [[nodiscard]] fs::path root() const { return tmp_ / "player"; }
  [[nodiscard]] std::string drive() const { return root().string(); }

  // A distinct MP3 file on the PC; its bytes identify it on the drive.
  std::string mp3(const std::string& name) {
    const std::string bytes = mp3bytes::recording(60, name) + mp3bytes::id3v1(name);
    const fs::path path = tmp_ / "pc" / (name + ".mp3");
    testsupport::writeFile(path, bytes);
    sources_[bytes] = path.string();
    return path.string();
  }

  Result run(const std::vector<std::string>& args) const {
    return testsupport::runCli(args, tmp_ / "a");
  }

  // Both commands started at the same moment, each waited for.
  std::pair<Result, Result> together(const std::vector<std::string>& a,
                                     const std::vector<std::string>& b) const {
    std::pair<Result, Result> results;
    std::latch start(2);
    std::jthread other([&] {
      start.arrive_and_wait();
      results.second = testsupport::runCli(b, tmp_ / "b");
    });
    start.arrive_and_wait();
    results.first = testsupport::runCli(a, tmp_ / "a");
    other.join();
    return results;
  }

  [[nodiscard]] std::vector<std::string> lines(const std::string& relative) const {
    std::istringstream in(testsupport::readFile(root() / relative));
    std::vector<std::string> out;
    std::string line;
    std::getline(in, line);  // the count
    while (std::getline(in, line)) out.push_back(line);
    return out;
  }

  // The source each name of H2.PL is a copy of ("?" for none), in index order.
  [[nodiscard]] std::vector<std::string> indexedSources() const {
    std::vector<std::string> out;
    for (const std::string& name : lines("H2.PL")) {
      const auto it = sources_.find(testsupport::readFile(root() / "MUSIC" / name));
      out.push_back(it == sources_.end() ? "? " + name : it->second);
    }
    return out;
  }

 private:
  testsupport::TempDir tmp_;
  std::map<std::string, std::string> sources_;  // bytes -> PC path
};

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(CliConcurrent, TwoAddsIndexEveryTrackOnce) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Fixture f;
    std::vector<std::string> a = {"add", f.drive()};
    std::vector<std::string> b = {"add", f.drive()};
    for (int i = 0; i < 5; ++i) {
      a.push_back(f.mp3("a" + std::to_string(i)));
      b.push_back(f.mp3("b" + std::to_string(i)));
    }
    const auto [ra, rb] = f.together(a, b);
    EXPECT_EQ(ra.status, 0) << ra.err;
    EXPECT_EQ(rb.status, 0) << rb.err;
    const std::vector<std::string> all = concat(std::vector<std::string>(a.begin() + 2, a.end()),
                                                std::vector<std::string>(b.begin() + 2, b.end()));
    // Each source once: no track lost from the index, none listed twice.
    EXPECT_EQ(sorted(f.indexedSources()), sorted(all)) << testsupport::readFile(f.root() / "H2.PL");
  }
}

TEST(CliConcurrent, TwoNewPlaylistsAreBothListed) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Fixture f;
    const auto [ra, rb] =
        f.together({"playlist", "new", f.drive(), "Alpha"}, {"playlist", "new", f.drive(), "Beta"});
    ASSERT_EQ(ra.status, 0) << ra.err;
    ASSERT_EQ(rb.status, 0) << rb.err;
    const std::vector<std::string> listed = f.lines("ROOT.PL");
    ASSERT_EQ(listed.size(), 2u) << testsupport::readFile(f.root() / "ROOT.PL");
    EXPECT_NE(listed[0], listed[1]);
    for (const std::string& line : listed)
      EXPECT_TRUE(fs::is_regular_file(f.root() / "PLAYLIST" / line.substr(1))) << line;
    const Result ls = f.run({"ls", "--json", f.drive()});
    EXPECT_NE(ls.out.find("\"name\":\"Alpha\""), std::string::npos) << ls.out;
    EXPECT_NE(ls.out.find("\"name\":\"Beta\""), std::string::npos) << ls.out;
  }
}

TEST(CliConcurrent, AddBesideRmNeverBringsBackARemovedTrack) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Fixture f;
    std::vector<std::string> stored;
    for (int i = 1; i <= 6; ++i) stored.push_back(f.mp3("kept or removed " + std::to_string(i)));
    ASSERT_EQ(f.run(concat({"add", f.drive()}, stored)).status, 0);
    ASSERT_EQ(f.run({"playlist", "new", f.drive(), "All"}).status, 0);
    ASSERT_EQ(f.run({"playlist", "add", f.drive(), "1", "TRACK001.MP3", "TRACK002.MP3",
                     "TRACK003.MP3", "TRACK004.MP3", "TRACK005.MP3", "TRACK006.MP3"})
                  .status,
              0);
    std::vector<std::string> add = {"add", f.drive()};
    for (int i = 0; i < 5; ++i) add.push_back(f.mp3("new " + std::to_string(i)));
    const std::vector<std::string> rm = {"rm", f.drive(), "TRACK001.MP3", "TRACK003.MP3",
                                         "TRACK005.MP3"};
    // Either may take the lock first.
    const auto [first, second] = round % 2 == 0 ? f.together(rm, add) : f.together(add, rm);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;

    // A new track may take a freed number, but never a removed track's bytes.
    EXPECT_EQ(sorted(f.indexedSources()),
              sorted(concat({stored[1], stored[3], stored[5]},
                            std::vector<std::string>(add.begin() + 2, add.end()))));
    EXPECT_EQ(f.lines("PLAYLIST/LIST001.PL"),
              (std::vector<std::string>{"TRACK002.MP3", "TRACK004.MP3", "TRACK006.MP3"}));
  }
}

}  // namespace
