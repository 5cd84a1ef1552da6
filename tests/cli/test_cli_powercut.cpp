// trackdeck-cli add on a FUSE drive, cut off after every reported write: syncfs
// never reaches a FUSE daemon, so what add reports must have been flushed file by file.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/metadata/mp3bytes.h"
#include "tests/support/cachingmount.h"
#include "tests/support/clirun.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// getline drops the piece after a final newline, so "a\nb\n" gives two lines and an empty text
// gives none.
std::vector<std::string> linesOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Three add runs of two files each. Frame counts of 40+10*run+k (40 and 41, then 50 and 51, then
// 60 and 61) keep every source's bytes distinct, so a mixed-up copy cannot pass.
TEST(CliPowerCut, WhatAddReportedIsWholeAfterAPowerCutOnAFuseDrive) {
  testsupport::TempDir tmp;
  fs::create_directories(tmp.path() / "config" / "trackdeck" / "drives");
  testsupport::CachingMount drive(tmp.path() / "player");
  if (!drive.ok()) GTEST_SKIP() << "no FUSE drive for the test: " << drive.why();
  const fs::path root = tmp.path() / "player";
  std::map<std::string, std::string> sources;  // host path -> bytes
  std::size_t named = 0;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(testing::Message() << "add " << run);
    std::vector<std::string> args{"add", "--init", root.string()};
    for (int k = 0; k < 2; ++k) {
      const std::string name = "song" + std::to_string(run) + std::to_string(k) + ".mp3";
      const std::string bytes = mp3bytes::id3v1(name) + mp3bytes::frames(40 + 10 * run + k);
      testsupport::writeFile(tmp.path() / name, bytes);
      sources[(tmp.path() / name).string()] = bytes;
      args.push_back((tmp.path() / name).string());
    }
    const testsupport::CliResult add = testsupport::runCli(args, tmp.path());
    ASSERT_EQ(add.status, 0) << add.err;
    // The cut comes after add has exited. Whatever it printed as "NAME <- source" must then read
    // back from MUSIC byte for byte equal to that source.
    drive.powerCut();
    for (const std::string& line : linesOf(add.out)) {
      const auto arrow = line.find(" <- ");
      ASSERT_NE(arrow, std::string::npos) << line;
      EXPECT_EQ(testsupport::readFile(root / "MUSIC" / line.substr(0, arrow)),
                sources[line.substr(arrow + 4)])
          << line;
    }
    // H2.PL is a count line followed by one name per track. Each named track needs a non-empty
    // recording and a 1024-byte label in INFO.
    const std::vector<std::string> index = linesOf(testsupport::readFile(root / "H2.PL"));
    ASSERT_FALSE(index.empty());
    for (std::size_t i = 1; i < index.size(); ++i) {
      EXPECT_GT(fs::file_size(root / "MUSIC" / index[i]), 0U) << index[i] << " is empty";
      EXPECT_EQ(fs::file_size(root / "INFO" / index[i]), 1024U) << "the label of " << index[i];
    }
    // named carries the previous run's count, so each run must add exactly two names: 2, then 4,
    // then 6.
    EXPECT_EQ(index.size() - 1, named + 2) << "the index names the tracks added";
    named = index.size() - 1;
  }
}

}  // namespace
