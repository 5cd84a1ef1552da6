// trackdeck-cli as scripts use it: every command's --help, the JSON each
// command prints read back by a real parser, and the exit statuses held.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/metadata/mp3bytes.h"
#include "tests/support/clirun.h"
#include "tests/support/jsonfields.h"
#include "tests/support/playermount.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

using Result = testsupport::CliResult;

// A player drive at T/player holding one track, "Latin Title" of "Latin Album";
// PC files in T/pc.
class Player {
 public:
  // The tagged fixture is found under TRACKDECK_SOURCE_DIR, or under the current folder when that
  // is unset. A failed add is reported here but does not stop the test, which would then fail on
  // its own checks.
  Player() {
    fs::create_directories(tmp_ / "pc");
    const char* source = std::getenv("TRACKDECK_SOURCE_DIR");
    const fs::path tagged = fs::path(source ? source : ".") / "tests/fixtures/id3v22_latin1.mp3";
    const std::string song = pc("song.mp3", testsupport::readFile(tagged));
    const Result add = run({"add", "--init", drive(), song});
    EXPECT_EQ(add.status, 0) << add.err;
  }
  [[nodiscard]] std::string drive() const { return (tmp_ / "player").string(); }
  [[nodiscard]] const fs::path& tmp() const { return tmp_.path(); }
  std::string pc(const std::string& relative, std::string_view bytes) const {
    testsupport::writeFile(tmp_ / "pc" / relative, bytes);
    return (tmp_ / "pc" / relative).string();
  }
  Result run(const std::vector<std::string>& args) const {
    return testsupport::runCli(args, tmp_.path());
  }
  // The command's words with a leading "@" for the drive and "%" for the PC folder.
  Result runWith(const std::vector<std::string>& words) const {
    std::vector<std::string> args;
    for (const std::string& word : words) {
      // The empty check comes first because substr(1) on an empty string throws.
      const std::string rest = word.empty() ? "" : word.substr(1);
      if (word.starts_with('@'))
        args.push_back(drive() + rest);
      else if (word.starts_with('%'))
        args.push_back((tmp_ / "pc").string() + rest);
      else
        args.push_back(word);
    }
    return run(args);
  }
  // Expressions are in Python syntax over the parsed object d. The expected strings are the
  // printed values, space-separated and ending in a newline, with True, None and [] spelled as
  // Python prints them.
  [[nodiscard]] std::string fields(const std::string& json, const std::string& expression) const {
    return testsupport::jsonFields(tmp_.path(), json, expression);
  }

 private:
  testsupport::TempDir tmp_;
  // Declared after tmp_, so the mount is set up once the temporary folder exists.
  testsupport::PlayerMount mount_{tmp_ / "player"};
};

// Each command's help goes to stdout with status 0 and an empty stderr. The top-level help starts
// "Usage:", and a command's starts "usage: trackdeck-cli" followed by the command.
TEST(CliScripting, EveryCommandAnswersHelpWithItsOwnUsage) {
  const testsupport::TempDir scratch;
  // The verbs and options of a command appear in its usage.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> mentions;
  } cases[] = {
      {{"info", "--help"}, {"info", "--json"}},
      {{"label", "-h"}, {"label", "--text", "--font", "--bold", "--italic", "--png"}},
      {{"ls", "--help"}, {"ls", "--json", "--json=1"}},
      {{"add", "--help"},
       {"add", "--init", "--copy-duplicates", "--format", "--font", "--loudness", "FOLDER",
        "playlist import"}},
      {{"rm", "-h"}, {"rm", "NAME"}},
      {{"playlist", "--help"},
       {"new", "rename", "rm", "up|down", "add", "drop", "import", "--init", "--font",
        "--copy-duplicates", "--loudness"}},
      {{"playlist", "new", "-h"}, {"playlist new"}},
      {{"check", "--help"}, {"check", "--repair", "--json"}},
      {{"eject", "--help"}, {"eject"}},
      {{"export", "--help"}, {"export", "--json"}},
      {{"log", "-h"}, {"log", "--lines"}},
      {{"sync", "--dry-run", "--help"},
       {"sync", "--dry-run", "--delete", "--fill", "--reconvert", "--loudness", "--json"}},
      {{"devices", "--help"}, {"devices", "--json"}},
      {{"demo", "--help"}, {"demo", "--afresh"}},
      {{"--help"},
       {"--init", "--copy-duplicates", "--format", "--font", "--loudness", "--repair", "--lines",
        "--dry-run", "--delete", "--fill", "--reconvert", "--json=1", "--classic-tags", "--text",
        "--png", "Exit status"}},
  };
  for (const auto& c : cases) {
    // The trace names the first and last words, e.g. "playlist -h" for playlist new -h.
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const Result r = testsupport::runCli(c.args, scratch.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.starts_with(c.args[0] == "--help" ? "Usage: trackdeck-cli"
                                                        : "usage: trackdeck-cli " + c.args[0]))
        << r.out;
    for (const std::string& word : c.mentions)
      EXPECT_NE(r.out.find(word), std::string::npos) << word << " in:\n" << r.out;
  }
  // After "--" a --help is a name like any other.
  const Result file = testsupport::runCli({"info", "--", "--help"}, scratch.path());
  EXPECT_EQ(file.status, 1) << file.out;
  EXPECT_NE(file.err.find("--help"), std::string::npos) << file.err;
}

// Each command's JSON, parsed, names its fields.
TEST(CliScripting, JsonOfEveryCommandHasNamedFields) {
  Player p;
  const struct {
    std::vector<std::string> args;
    std::string expression;
    std::string expected;
  } cases[] = {
      {{"ls", "--json", "@"},
       "d['tracks'][0]['file'], d['tracks'][0]['tags']['title'], d['tracks'][0]['tags']['album'], "
       "d['tracks'][0]['tags']['track'], d['tracks'][0]['size'] > 0, d['tracks'][0]['gain'], "
       "d['playlists']",
       "TRACK001.MP3 Latin Title Latin Album 7 True None []\n"},
      {{"ls", "--json=1", "@"},
       "d['tracks'][0]['caption'], d['tracks'][0]['fields'][0], len(d['tracks'][0]['fields'])",
       "TRACK001.MP3 Latin Title 12\n"},
      {{"info", "--json", "@/MUSIC/TRACK001.MP3"},
       "d['tags']['title'], d['tags']['track'], d['size'] > 0, d['valid'], d['bitrate'], "
       "'fields' in d",
       "Latin Title 7 True True 128 False\n"},
      {{"info", "--json=1", "@/MUSIC/TRACK001.MP3"},
       "d['fields'][0], d['fields'][4]",
       "Latin Title 7\n"},
      {{"check", "--json", "@"},
       "d['findings'], d['problems'], d['repaired'], d['consistent'], d['error']",
       "[] 0 0 True \n"},
      {{"export", "--json", "@", "%/out"},
       "d['count'], d['exported'], d['playlists'], d['missingTracks'], d['cancelled'], "
       "d['target'].endswith('out')",
       "1 1 0 0 False True\n"},
      {{"devices", "--json"}, "type(d).__name__", "list\n"},
      {{"sync", "--dry-run", "--json", "@", "%/album"},
       "[t['name'] for t in d['add']], d['fits'], d['error']",
       "[''] True \n"},
  };
  // The album folder is the PC side of the sync dry-run case below. It is made before the loop, so
  // the other cases run on a drive that only ever holds the one track.
  p.pc("album/a.mp3", mp3bytes::recording(5, "a") + mp3bytes::id3v1("A"));
  for (const auto& c : cases) {
    // Every case has at least two words, so args[1] is always there.
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    // An empty error prints as nothing after its space, which is why "[] 0 0 True " ends in a
    // space.
    const Result r = p.runWith(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(p.fields(r.out, c.expression), c.expected) << r.out;
  }
}

// 0 done, 1 done in part or refused, 2 a wrong command line or no drive.
TEST(CliScripting, ExitStatusesHold) {
  const struct {
    const char* what;
    std::vector<std::string> args;  // "@" the drive, "%" the PC folder
    int status;
  } cases[] = {
      {"no command", {}, 2},
      {"an unknown command", {"frobnicate"}, 2},
      {"ls of the drive", {"ls", "@"}, 0},
      {"ls with an unknown option", {"ls", "--long", "@"}, 2},
      {"ls of an unknown drive", {"ls", "/nonexistent/player"}, 2},
      {"ls of a folder that is no player", {"ls", "%"}, 2},
      {"ls with the DRIVE left out and no player plugged in", {"ls"}, 2},
      {"add of a file that is there", {"add", "@", "%/b.mp3"}, 0},
      {"add again: left out, already there", {"add", "@", "%/b.mp3"}, 1},
      {"add to an unknown drive", {"add", "q:", "%/b.mp3"}, 2},
      {"add to a folder that is no player", {"add", "%", "%/b.mp3"}, 2},
      {"add of a missing file", {"add", "@", "%/gone.mp3"}, 1},
      {"add of a PLS list", {"add", "@", "%/list.pls"}, 1},
      {"rm of a track not stored", {"rm", "@", "TRACK009.MP3"}, 1},
      {"rm from an unknown drive", {"rm", "q:", "TRACK001.MP3"}, 2},
      {"playlist of an unknown verb", {"playlist", "shuffle", "@", "1"}, 2},
      {"playlist new on an unknown drive", {"playlist", "new", "/nonexistent/player", "X"}, 2},
      {"playlist new on a folder that is no player", {"playlist", "new", "%", "X"}, 2},
      {"playlist rm of a playlist not there", {"playlist", "rm", "@", "3"}, 1},
      {"check of a consistent drive", {"check", "@"}, 0},
      {"check of a folder that is no player", {"check", "%"}, 2},
      {"export of a track not stored", {"export", "@", "%/out", "TRACK009.MP3"}, 1},
      {"export to an unknown drive", {"export", "/nonexistent/player", "%/out"}, 2},
      {"export of a folder that is no player", {"export", "%", "%/out"}, 2},
      {"info of a missing file", {"info", "%/gone.mp3"}, 1},
      {"info without a file", {"info"}, 2},
      {"label with an unknown option", {"label", "--frobnicate"}, 2},
      {"log with a count that is no number", {"log", "--lines", "x"}, 2},
      {"devices with an argument", {"devices", "all"}, 2},
      {"eject of an unknown drive", {"eject", "q:"}, 2},
      {"sync to an unknown drive", {"sync", "/nonexistent/player", "%"}, 2},
  };
  // All cases share this one player and run in order. The first add of b.mp3 succeeds, and the
  // next is refused as already there, so reordering the cases changes their statuses.
  Player p;
  p.pc("b.mp3", mp3bytes::recording(50, "b") + mp3bytes::id3v1("B"));
  // gone.mp3 is never made, so its cases stay missing files.
  p.pc("list.pls", "[playlist]\nFile1=b.mp3\nNumberOfEntries=1\n");
  for (const auto& c : cases) {
    const Result r = p.runWith(c.args);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    // Any non-zero status must come with a reason on stderr.
    if (c.status != 0) {
      EXPECT_NE(r.err, "") << c.what << ": said why";
    }
  }
}

}  // namespace
