// trackdeck-cli label, run as a program on label files made here byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/clirun.h"
#include "tests/support/tempdir.h"

namespace {

using CliRun = testsupport::CliResult;

// Runs the CLI with "label" put first, in an empty working folder.
CliRun runCli(std::vector<std::string> args) {
  testsupport::TempDir scratch;
  args.insert(args.begin(), "label");
  return testsupport::runCli(args, scratch.path());
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// The 16 lines of terminal art at the end of the output.
std::vector<std::string> art(const std::string& out) {
  const auto all = lines(out);
  // With fewer than 16 lines, the result is empty, so a comparison with the art fails visibly.
  if (all.size() < 16) return {};
  return {all.end() - 16, all.end()};
}

// Writes the low size bytes of value, least significant first. For example, 16000 (0x3E80) at
// offset 8 puts 0x80 at 8 and 0x3E at 9.
void putLe(std::string& record, std::size_t offset, std::uint32_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) record[offset + i] = static_cast<char>(value >> (8 * i));
}

// A track label of width 2: ink at column 0, row 0 and column 1, row 15.
std::string trackRecord() {
  // The offsets match the expected output: width at 4, height at 6, bytes per second at 8,
  // duration at 10, sample rate at 68, bit rate at 72, and the title, artist and comment at 192,
  // 272 and 432. The bitmap starts at 512.
  std::string record(1024, '\0');
  record[1] = 1;
  record[4] = 2;
  record[6] = 16;
  putLe(record, 8, 16000, 2);
  putLe(record, 10, 250, 4);
  record[64] = 1;
  record[65] = 3;
  record[66] = 2;
  putLe(record, 68, 44100, 4);
  putLe(record, 72, 128000, 4);
  record.replace(192, 5, "Title");
  record.replace(272, 2, "\x8c\xf5");             // 光
  record.replace(432, 7, "C\x1b[31mX");           // an escape sequence from the drive
  // Each column takes two bytes, with bit 0 of the first byte as row 0. So column 1 starts at 514,
  // and bit 7 of its second byte, 515, is row 15.
  record[512] = 0x01;                             // column 0, row 0
  record[512 + 2 + 1] = static_cast<char>(0x80);  // column 1, row 15
  return record;
}

// The record is 1024 bytes with the name ABC, then cut or padded to size to make records of a
// wrong length.
std::string playlistRecord(std::size_t size) {
  std::string record(1024, '\0');
  record.replace(192, 3, "ABC");
  record.resize(size, '\0');
  return record;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(CliLabel, ShowsATrackLabel) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "TRACK001.MP3", trackRecord());
  const CliRun run = runCli({(dir / "TRACK001.MP3").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* expected :
       {"kind: track\n", "width: 2\n", "bytes per second: 16000\n", "duration: 250 s\n",
        "sample rate: 44100 Hz\n", "bit rate: 128000 bit/s\n", "title: Title\n",
        "artist: \xe5\x85\x89\n", "album: \n", "comment: C?[31mX\n"}) {
    EXPECT_TRUE(contains(run.out, expected)) << "missing '" << expected << "' in\n" << run.out;
  }
  // The escape byte from the drive is printed as "?", never as itself.
  EXPECT_FALSE(contains(run.out, "\x1b"));
  // '#' marks ink and '.' a blank, one row per line: 16 rows of two columns.
  std::vector<std::string> expectedArt(16, "..");
  expectedArt[0] = "#.";
  expectedArt[15] = ".#";
  EXPECT_EQ(art(run.out), expectedArt);
}

TEST(CliLabel, ShowsPlaylistLabels) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "LIST001.inf", playlistRecord(1024));
  const CliRun run = runCli({(dir / "LIST001.inf").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "kind: playlist\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "name: ABC\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "(empty bitmap)")) << run.out;
}

// Its bytes are not printed as fields: the user is told it is no label.
TEST(CliLabel, RefusesWhatIsNoLabelRecord) {
  testsupport::TempDir dir;
  std::string trackLike = trackRecord();
  trackLike[6] = 0;  // a track label's height gone
  std::string textFile(1024, 'x');
  const std::string mp3 = testsupport::readFile(
      std::filesystem::path(std::getenv("TRACKDECK_SOURCE_DIR")) / "tests/fixtures/cbr128.mp3");
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"a cut label", playlistRecord(200)},
      {"a label with more after it", playlistRecord(1500)},
      {"a text of 1024 bytes", textFile},
      {"a track label without its height", trackLike},
      {"an MP3 file", mp3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testsupport::writeFile(dir / "file", row.bytes);
    const CliRun run = runCli({(dir / "file").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "is not a label record")) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(CliLabel, RendersATextAsArt) {
  // The given text is drawn as a label and printed as art.
  const CliRun run = runCli({"--text",
                             "\xe5\xae\x87\xe5\xa4\x9a\xe7\x94\xb0\xe3\x83\x92\xe3\x82\xab"
                             "\xe3\x83\xab - \xe5\x85\x89"});  // 宇多田ヒカル - 光
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = art(run.out);
  ASSERT_EQ(rows.size(), 16U) << run.out;
  // Every row must be this wide, and the width must agree with the "width:" line.
  const std::size_t width = rows[0].size();
  EXPECT_TRUE(contains(run.out, "width: " + std::to_string(width) + "\n")) << run.out;
  EXPECT_GT(width, 50U);
  std::size_t ink = 0;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    ASSERT_EQ(rows[y].size(), width) << "row " << y;
    EXPECT_EQ(rows[y].find_first_not_of(".#"), std::string::npos) << "row " << y;
    const auto count = static_cast<std::size_t>(std::count(rows[y].begin(), rows[y].end(), '#'));
    // Rows 0, 1, 14 and 15 stay empty, so the ink falls within rows 2 to 13.
    if (y < 2 || y > 13) {
      EXPECT_EQ(count, 0U) << "row " << y;
    }
    ink += count;
  }
  EXPECT_GT(ink, 100U);
}

// The PNG is the art enlarged eight times. Its IHDR chunk stores the width at byte 16 and the
// height at byte 20, both big-endian, so they must be 8 × width and 8 × 16 = 128.
TEST(CliLabel, WritesAnEnlargedPng) {
  testsupport::TempDir dir;
  const auto png = dir / "label.png";
  const CliRun run =
      runCli({"--text", "Hi", "--font", "DejaVu Sans", "--bold", "--png", png.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t width = art(run.out).at(0).size();
  const std::string bytes = testsupport::readFile(png);
  ASSERT_GE(bytes.size(), 24U);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // Reads four bytes at the given offset as a big-endian number.
  const auto be32 = [&bytes](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  EXPECT_EQ(be32(16), 8 * width);  // IHDR width
  EXPECT_EQ(be32(20), 8U * 16U);   // IHDR height
}

// A command line that makes no command exits 2, a label that cannot be read or written 1.
TEST(CliLabel, ErrorsExitWithOneAndUsageWithTwo) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "LIST001.inf", playlistRecord(1024));
  const std::string label = (dir / "LIST001.inf").string();
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string inError;
    int status;
  };
  // The second field is a text the error message must contain.
  const Row rows[] = {
      {"no arguments", {}, "FILE", 2},
      {"a file that does not exist", {(dir / "nope.inf").string()}, "nope.inf", 1},
      {"a folder", {dir.path().string()}, "cannot read", 1},
      {"--text without a value", {"--text"}, "--text", 2},
      {"an unknown option", {"--frobnicate"}, "--frobnicate", 2},
      {"a file and a text", {label, "--text", "x"}, "not both", 2},
      {"a font for a file", {label, "--bold"}, "--text", 2},
      {"two files", {label, label}, "more than one", 2},
      {"an empty label as PNG", {"--text", "", "--png", (dir / "e.png").string()}, "empty", 1},
      {"a PNG that cannot be written",
       {"--text", "x", "--png", (dir / "no" / "such" / "x.png").string()},
       "cannot write",
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CliRun run = runCli(row.args);
    EXPECT_EQ(run.status, row.status);
    EXPECT_TRUE(contains(run.err, row.inError)) << run.err;
  }
}

// The font engine is a module loaded on the first label drawn: a copy of the
// program without it still lists a drive, and says why it cannot draw.
TEST(CliLabel, OnlyDrawingNeedsTheFontEngine) {
  testsupport::TempDir dir;
  ASSERT_NE(std::getenv("TRACKDECK_CLI"), nullptr);
  const std::string built = std::getenv("TRACKDECK_CLI");
  // The copy of the program sits alone in a temporary folder, away from anything built beside it.
  const std::filesystem::path lone = dir / "trackdeck-cli";
  std::filesystem::copy_file(built, lone);
  std::filesystem::create_directories(dir / "drive" / "MUSIC");
  // An H2.PL of zero tracks with a CRLF ending makes a drive that ls can list.
  testsupport::writeFile(dir / "drive" / "H2.PL", "0\r\n");
  ::setenv("TRACKDECK_CLI", lone.c_str(), 1);
  testsupport::TempDir scratch;
  // With TRACKDECK_CLI pointing at the copy, both runs use the copy. The variable is set back
  // before any check, so a failed check leaves later tests running the built program.
  const CliRun listed = testsupport::runCli({"ls", (dir / "drive").string()}, scratch.path());
  const CliRun drawn = runCli({"--text", "x"});
  ::setenv("TRACKDECK_CLI", built.c_str(), 1);
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_TRUE(contains(listed.out, "Tracks: 0")) << listed.out;
  EXPECT_EQ(drawn.status, 1);
  // The drawing fails with status 1 and names the missing module, while the listing succeeds.
  EXPECT_TRUE(contains(drawn.err, "trackdeck-labels.so")) << drawn.err;
}

}  // namespace
