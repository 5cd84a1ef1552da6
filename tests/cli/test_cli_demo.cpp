// trackdeck-cli demo: a practice player made where asked, reused by a second
// run, found consistent by check, and never made over a folder of the user's.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/clirun.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

using testsupport::runCli;

// The first run must make the player and report its counts; the second must reuse it without
// rewriting H2.PL, which the unchanged write time shows.
TEST(CliDemo, MakesAPracticePlayerThenReusesItAndCheckFindsItConsistent) {
  testsupport::TempDir tmp;
  const std::string folder = (tmp / "practice").string();
  const testsupport::CliResult made = runCli({"demo", folder}, tmp.path());
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("Made a practice player in " + folder + ": 12 tracks, 2 playlists"),
            std::string::npos)
      << made.out;

  const testsupport::CliResult check = runCli({"check", folder}, tmp.path());
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  const testsupport::CliResult ls = runCli({"ls", folder}, tmp.path());
  ASSERT_EQ(ls.status, 0) << ls.err;
  // Names in several scripts: ls must show them as the demo stored them, so a slip in how labels
  // are encoded shows up here.
  for (const char* text : {"Café Crème", "さくら色の風", "Ночной поезд", "お気に入り"})
    EXPECT_NE(ls.out.find(text), std::string::npos) << text << "\n" << ls.out;

  // Taken before the second run, so any rewrite of the index by the reusing run changes it.
  const auto stamp = fs::last_write_time(fs::path(folder) / "H2.PL");
  const testsupport::CliResult again = runCli({"demo", folder}, tmp.path());
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("Reused the practice player"), std::string::npos) << again.out;
  EXPECT_EQ(fs::last_write_time(fs::path(folder) / "H2.PL"), stamp);
}

TEST(CliDemo, RefusesAFolderThatIsNoPracticePlayerAndWithoutDirUsesTheDataFolder) {
  testsupport::TempDir tmp;
  // A one-line index with a zero count makes a player folder the demo did not make; with or
  // without --afresh the demo must refuse it and leave these bytes as they were.
  testsupport::writeFile(tmp / "mine" / "H2.PL", "0\r\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"demo", "--afresh", (tmp / "mine").string()},
        std::vector<std::string>{"demo", (tmp / "mine").string()}}) {
    const testsupport::CliResult refused = runCli(args, tmp.path());
    EXPECT_EQ(refused.status, 1) << args[1];
    EXPECT_NE(refused.err.find("not a practice player"), std::string::npos) << refused.err;
    EXPECT_EQ(testsupport::readFile(tmp / "mine" / "H2.PL"), "0\r\n");
  }
  // runCli points XDG_DATA_HOME at scratch/data.
  const testsupport::CliResult made = runCli({"demo"}, tmp.path());
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(fs::exists(tmp / "data" / "trackdeck" / "practice-player" / "H2.PL"));
  // Two folders are one word too many; the expected status 2 sets this apart from the refusal's 1.
  EXPECT_EQ(runCli({"demo", "a", "b"}, tmp.path()).status, 2);
}

}  // namespace
