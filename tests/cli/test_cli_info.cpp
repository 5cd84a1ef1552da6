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

// Each run gets its own empty working folder, with "info" put before the arguments.
CliRun info(std::vector<std::string> args) {
  testsupport::TempDir scratch;
  args.insert(args.begin(), "info");
  return testsupport::runCli(args, scratch.path());
}

// The fixtures are found under TRACKDECK_SOURCE_DIR. If it is unset, a failure is recorded, and
// the fallback "." keeps the path well formed so the test can go on.
fs::path fixture(const char* name) {
  const char* source = std::getenv("TRACKDECK_SOURCE_DIR");
  EXPECT_NE(source, nullptr);
  return fs::path(source ? source : ".") / "tests" / "fixtures" / name;
}

// Each row gives the twelve fields in the tool's order and the start of the figures. An untagged
// file's title is its file name without the extension. Only the start of the output line is
// compared, so the id3v22 row checks no more than "valid": true.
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
    const CliRun run = info({"--json=1", path.string()});
    EXPECT_EQ(run.status, 0) << row.file << ": " << run.err;
    const std::string head =
        "{\"path\": \"" + path.string() + "\", \"fields\": " + row.fields + ", " + row.figures;
    EXPECT_EQ(run.out.substr(0, head.size()), head) << row.file;
    // Each file's JSON is one line ending in a newline.
    EXPECT_EQ(run.out.back(), '\n') << row.file;
  }
}

// The fields' JSON of one file, with the settings file given (none when empty).
std::string fieldsOf(const char* file, std::vector<std::string> args, const std::string& ini = {}) {
  testsupport::TempDir scratch;
  // The settings file goes where a run in this scratch folder reads it, as the settings rows below
  // rely on.
  if (!ini.empty()) testsupport::writeFile(scratch / "config" / "trackdeck" / "trackdeck.INI", ini);
  args.push_back(fixture(file).string());
  const CliRun run = testsupport::runCli(args, scratch.path());
  EXPECT_EQ(run.status, 0) << file << ": " << run.err;
  // "\"fields\": " is 10 characters long, so from + 10 is the '['. The text taken runs from there
  // through the first ']'. For example, with from = 0 and to = 20, the 11 characters at 10 to 20
  // are returned, which is to − from − 9.
  const std::size_t from = run.out.find("\"fields\": ");
  const std::size_t to = run.out.find(']', from);
  // If either mark is missing, the whole output is returned so the mismatch shows it.
  if (from == std::string::npos || to == std::string::npos) return run.out;
  return run.out.substr(from + 10, to - from - 9);
}

TEST(CliInfo, UnicodeTagsSetting) {
  const std::string unicodeUtf8 =
      R"(["Café Déjà Vu", "Ørjan Ålesund", "V1 Album ﾅ", "5893", "4", "2019", "Rock", "", "0", "64", "été ✓", "44100"])";
  // The classic reading leaves this file's texts empty and gives another track number.
  const std::string classicUtf8 =
      R"(["", "", "", "5893", "9", "", "", "", "0", "64", "", "44100"])";
  struct Row {
    const char* name;
    const char* file;
    std::vector<std::string> args;
    std::string ini;
    std::string fields;
  } rows[] = {
      {"on by default", "id3v24_utf8.mp3", {"info", "--json=1"}, "", unicodeUtf8},
      {"--classic-tags before the command",
       "id3v24_utf8.mp3",
       {"--classic-tags", "info", "--json=1"},
       "",
       classicUtf8},
      {"--classic-tags among the arguments",
       "id3v24_utf8.mp3",
       {"info", "--classic-tags", "--json=1"},
       "",
       classicUtf8},
      {"off in the settings",
       "id3v24_utf8.mp3",
       {"info", "--json=1"},
       "[Mode]\r\nUnicodeTags=0\r\n",
       classicUtf8},
      {"the tag code page of the settings",
       "id3v24_utf8.mp3",
       {"info", "--json=1"},
       "[Mode]\r\nTagCodePage=CP1252\r\n",
       R"(["Café Déjà Vu", "Ørjan Ålesund", "V1 Album Å", "5893", "4", "2019", "Rock", "", "0", "64", "été ✓", "44100"])"},
      {"a code page not offered gives the default",
       "id3v24_utf8.mp3",
       {"info", "--json=1"},
       "[Mode]\r\nTagCodePage=EBCDIC-US\r\n",
       unicodeUtf8},
      {"utf-16be",
       "id3v24_utf16be.mp3",
       {"info", "--json=1"},
       "",
       R"(["Big Endian Café", "Endian Brothers", "Byte Order", "5818", "", "", "Remix", "", "0", "64", "utf-16be text", "44100"])"},
      {"technical comments, classic",
       "id3v23_comments.mp3",
       {"--classic-tags", "info", "--json=1"},
       // 0xF6 0x77 of the artist's Latin-1 "öw" is a user-defined CP932 character.
       "",
       R"(["Brown Study", "Sine & Br)"
       "\xee\x92\x9f"
       R"(n", "", "5839", "", "", "", "", "0", "64", "00000A1B 00000B2C 00003C4D 00004D5E", "44100"])"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(fieldsOf(row.file, row.args, row.ini), row.fields) << row.name;
  }

  // The text output shows the same Unicode tags as the JSON.
  testsupport::TempDir scratch;
  const CliRun text =
      testsupport::runCli({"info", fixture("id3v24_utf8.mp3").string()}, scratch.path());
  EXPECT_NE(text.out.find("Title:       Café Déjà Vu\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Comment:     été ✓\n"), std::string::npos) << text.out;
}

// The second and third arguments fail: one is missing and one is a folder. Each is named on stderr
// and the exit status is 1, yet both good files still get a JSON line. Plain --json is taken like
// --json=1.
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
  // A hand-made ID3v2.3 tag: its size of 0x12 is the frame's 10-byte header plus its 8-byte body.
  // The body is encoding byte 0, then an "a", a control byte, two bytes read as one CP932
  // character, a quote, a "z" and a backslash.
  const std::string tag = std::string("ID3\x03\0\0\0\0\0\x12", 10) + "TIT2" +
                          std::string("\0\0\0\x08\0\0", 6) + std::string("\0a\x01\x93\xfa\"z\\", 8);
  testsupport::writeFile(odd, testsupport::readFile(fixture("cbr128.mp3")));
  testsupport::writeFile(dir / "tagged.mp3", tag + testsupport::readFile(fixture("cbr128.mp3")));
  testsupport::writeFile(dir / "bad\xff.mp3", testsupport::readFile(fixture("cbr128.mp3")));

  CliRun run = info({"--json=1", odd.string()});
  // The untagged file takes its title from its name. So the quote and backslash must be escaped
  // both in the fields and in the path.
  EXPECT_NE(run.out.find(R"("fields": ["say \"hi\" \\ now", )"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(R"(say \"hi\" \\ now.mp3", )"), std::string::npos) << run.out;

  run = info({"--json=1", (dir / "tagged.mp3").string()});
  EXPECT_NE(run.out.find(R"("fields": ["a\u0001日\"z\\", )"), std::string::npos) << run.out;

  run = info({"--json=1", (dir / "bad\xff.mp3").string()});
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
  // Neither valid file gets a Status line.
  EXPECT_EQ(run.out.find("Status"), std::string::npos);
}

TEST(CliInfo, Usage) {
  // Each of these exits 2: no file, --json with no file, and an unknown option.
  EXPECT_EQ(info({}).status, 2);
  EXPECT_EQ(info({"--json"}).status, 2);
  EXPECT_EQ(info({"--bogus", "x.mp3"}).status, 2);
}

}  // namespace
