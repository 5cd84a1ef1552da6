// trackdeck-cli info, run as a program on the fixtures and on files made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/clirun.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

using CliRun = testsupport::CliResult;

CliRun info(std::vector<std::string> args) {
  testsupport::TempDir scratch;
  args.insert(args.begin(), "info");
  return testsupport::runCli(args, scratch.path());
}

fs::path fixture(const char* name) {
  const char* source = std::getenv("TRACKDECK_SOURCE_DIR");
  EXPECT_NE(source, nullptr);
  return fs::path(source ? source : ".") / "tests" / "fixtures" / name;
}

TEST(CliInfo, JsonLines) {
  struct Row {
    const char* file;
    std::string fields;
    std::string figures;
  } rows[] = {
      {"cbr128.mp3", R"(["cbr128", "", "", "17135", "", "", "", "", "1", "128", "", "44100"])",
       R"("valid": true, "version": "MPEG 1", "layer": "Layer III", "channel_mode": "Joint Stereo", "bitrate": 128, "samplerate": 44100, "duration": 1.0709375, "frames": 41, "encoder": "LAME 3.10"})"},
      {"id3v23_utf16.mp3",
       R"(["日本語 Title", "UTF16 Artist", "UTF16 Album", "18412", "3", "2001", "Pop", "", "1", "128", "UTF16 comment", "44100"])",
       R"("valid": true, "version": "MPEG 1", "layer": "Layer III", "channel_mode": "Joint Stereo", "bitrate": 128, "samplerate": 44100, "duration": 1.0709375, "frames": 41, "encoder": "LAME 3.10"})"},
      {"id3v22_latin1.mp3",
       R"(["Latin Title", "Latin Artist", "Latin Album", "17325", "7", "1999", "Rock", "", "1", "128", "Latin comment", "44100"])",
       R"("valid": true, )"},
      {"vbr_xing.mp3", R"(["vbr_xing", "", "", "9364", "", "", "", "", "2", "37", "", "44100"])",
       R"("valid": true, "version": "MPEG 1", "layer": "Layer III", "channel_mode": "Joint Stereo", "bitrate": 37, "samplerate": 44100, "duration": 2.0375510204081633, "frames": 78, "encoder": "LAME 3.10"})"},
  };
  for (const Row& row : rows) {
    const fs::path path = fixture(row.file);
    const CliRun run = info({"--json", path.string()});
    EXPECT_EQ(run.status, 0) << row.file << ": " << run.err;
    const std::string head =
        "{\"path\": \"" + path.string() + "\", \"fields\": " + row.fields + ", " + row.figures;
    EXPECT_EQ(run.out.substr(0, head.size()), head) << row.file;
    EXPECT_EQ(run.out.back(), '\n') << row.file;
  }
}

TEST(CliInfo, MissingFileIsReportedAndTheOthersStillPrinted) {
  testsupport::TempDir dir;
  const std::string missing = (dir / "gone.mp3").string();
  const CliRun run = info({"--json", fixture("cbr128.mp3").string(), missing, dir.path().string(),
                           fixture("layer2.mp2").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(dir.path().string() + ": not a regular file"), std::string::npos)
      << run.err;
  ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
  EXPECT_NE(run.out.find("layer2.mp2"), std::string::npos);
  EXPECT_NE(run.out.find("\"layer\": \"Layer II\""), std::string::npos);
}

TEST(CliInfo, JsonEscaping) {
  testsupport::TempDir dir;
  // A name with a quote and a backslash, a title with a control byte and a
  // CP932 character, and a host name that is no UTF-8.
  const fs::path odd = dir / "say \"hi\" \\ now.mp3";
  const std::string tag = std::string("ID3\x03\0\0\0\0\0\x12", 10) + "TIT2" +
                          std::string("\0\0\0\x08\0\0", 6) + std::string("\0a\x01\x93\xfa\"z\\", 8);
  testsupport::writeFile(odd, testsupport::readFile(fixture("cbr128.mp3")));
  testsupport::writeFile(dir / "tagged.mp3", tag + testsupport::readFile(fixture("cbr128.mp3")));
  testsupport::writeFile(dir / "bad\xff.mp3", testsupport::readFile(fixture("cbr128.mp3")));

  CliRun run = info({"--json", odd.string()});
  EXPECT_NE(run.out.find(R"("fields": ["say \"hi\" \\ now", )"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(R"(say \"hi\" \\ now.mp3", )"), std::string::npos) << run.out;

  run = info({"--json", (dir / "tagged.mp3").string()});
  EXPECT_NE(run.out.find(R"("fields": ["a\u0001日\"z\\", )"), std::string::npos) << run.out;

  run = info({"--json", (dir / "bad\xff.mp3").string()});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find(R"(bad\ufffd.mp3", )"), std::string::npos) << run.out;
}

TEST(CliInfo, TextBlocks) {
  const CliRun run =
      info({fixture("id3v22_latin1.mp3").string(), fixture("mpeg25_11025_mono.mp3").string()});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find(fixture("id3v22_latin1.mp3").string() + "\n"), std::string::npos);
  EXPECT_NE(run.out.find("Title:       Latin Title\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Genre:       Rock\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("MPEG 2.5 Layer III, Mono, 32 kbit/s, 11025 Hz"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("Status"), std::string::npos);
}

TEST(CliInfo, Usage) {
  EXPECT_EQ(info({}).status, 2);
  EXPECT_EQ(info({"--json"}).status, 2);
  EXPECT_EQ(info({"--bogus", "x.mp3"}).status, 2);
}

}  // namespace
