// trackdeck-cli playlist import: M3U8 and PLS lists as playlists, the refusals, and a player
// exported and imported again onto an empty drive.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/metadata/mp3bytes.h"
#include "tests/support/clirun.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

using Result = testsupport::CliResult;

// Tagged audio long enough (50 frames, over a second) to count as a recording; one
// title, one recording.
std::string mp3(std::string_view title) {
  using namespace mp3bytes;
  return id3v2(3, frameV3("TIT2", text(title)) + frameV3("TPE1", text("Band"))) +
         recording(50, title);
}

// The source files live in pc inside the temporary folder, and the CLI runs with that folder as
// its working folder.
struct Scratch {
  testsupport::TempDir tmp;
  fs::path pc = tmp / "pc";

  Result run(const std::vector<std::string>& args) const {
    return testsupport::runCli(args, tmp.path());
  }
  // Writes a tagged MP3 named after its title and returns its path, ready to use as a CLI
  // argument.
  std::string song(const std::string& title) const {
    testsupport::writeFile(pc / (title + ".mp3"), mp3(title));
    return (pc / (title + ".mp3")).string();
  }
  // Writes any bytes under pc and returns the path, for list files and odd sources.
  fs::path file(const std::string& name, std::string_view bytes) const {
    testsupport::writeFile(pc / name, bytes);
    return pc / name;
  }
  // "name: title, title" per playlist, from ls: what a user sees of the player.
  std::vector<std::string> playlistTitles(const fs::path& drive) const {
    // The output of ls is read line by line. Rows indented two spaces hold tab-separated fields.
    // Before the "Playlists:" heading, they map a track's file name to its title. After it, a
    // two-space row opens a playlist named by its second field, and a four-space row is a track
    // file name, shown by its title.
    const Result ls = run({"ls", drive.string()});
    EXPECT_EQ(ls.status, 0) << ls.err;
    std::map<std::string, std::string> titles;
    std::vector<std::string> lists;
    std::istringstream lines(ls.out);
    bool inPlaylists = false;
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("Playlists:")) inPlaylists = true;
      if (!line.starts_with("  ")) continue;
      std::istringstream fields(line.substr(2));
      std::string first;
      std::string second;
      std::getline(fields, first, '\t');
      std::getline(fields, second, '\t');
      // For example, "  TRACK001.MP3\tOne" records the title One. Then "  1\tRoad trip" opens
      // "Road trip:", and "    TRACK001.MP3" turns it into "Road trip: One". A second entry adds
      // ", Two".
      if (!inPlaylists)
        titles[first] = second;
      else if (line.starts_with("    "))
        lists.back() += (lists.back().ends_with(":") ? " " : ", ") + titles[line.substr(4)];
      else
        lists.push_back(second + ":");
    }
    return lists;
  }
};

TEST(CliImport, M3u8AndPlsListsBecomePlaylists) {
  Scratch s;
  const fs::path player = s.tmp / "player";
  fs::create_directories(player);  // an empty stick: --init makes it a player
  s.song("One");
  s.song("Two");
  // The relative entries are found next to the list. missing.mp3 does not exist, so it is reported
  // on stderr while the other two are still imported.
  const fs::path m3u8 = s.file("Road trip.m3u8", "#EXTM3U\nOne.mp3\nmissing.mp3\nTwo.mp3\n");
  const fs::path pls = s.file("evening.pls", "[playlist]\nFile1=" + (s.pc / "Two.mp3").string() +
                                                 "\nFile2=One.mp3\nNumberOfEntries=2\n");

  const Result first = s.run({"playlist", "import", "--init", player.string(), m3u8.string()});
  EXPECT_EQ(first.status, 0) << first.err;
  // With no name given, the playlist is named after the list's file without its extension.
  EXPECT_EQ(first.out, "Playlist 1 \"Road trip\": 2 tracks, 2 written, 0 already on the player\n");
  EXPECT_NE(first.err.find((s.pc / "missing.mp3").string()), std::string::npos) << first.err;

  // The PLS list names Two by an absolute path and One by a relative one, and the last argument
  // names the playlist. Both tracks are already on the player, so nothing is written.
  const Result second = s.run({"playlist", "import", player.string(), pls.string(), "Evening"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "Playlist 2 \"Evening\": 2 tracks, 0 written, 2 already on the player\n");
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(s.playlistTitles(player),
            (std::vector<std::string>{"Road trip: One, Two", "Evening: Two, One"}));
  // The player still holds two tracks after both imports: an entry already on the player is
  // reused, not copied again.
  EXPECT_EQ(testsupport::readFile(player / "H2.PL"), "2\nTRACK001.MP3\nTRACK002.MP3\n");
}

// Ærø as a UTF-16 title: read the classic way, each letter CP932 lacks is a "?".
std::string utf16Mp3() {
  using namespace mp3bytes;
  // The frame body is an encoding byte of 1 followed by a little-endian byte order mark and the
  // three letters. The length is given as 9 because the text holds zero bytes.
  const std::string title = std::string("\x01\xFF\xFE\xC6\x00r\x00\xF8\x00", 9);
  return id3v2(3, frameV3("TIT2", title)) + recording(50, "aero");
}

// Names and label texts the code page lacks letters of are spelled with ones
// it has; classic mode stores "?" as before.
TEST(CliImport, TextsTheCodePageLacksAreTransliterated) {
  Scratch s;
  s.file("aero.mp3", utf16Mp3());
  // The list's file name is UTF-8 with an å, which the code page lacks.
  const fs::path list = s.file("Fr\xC3\xA5n PLS.m3u8", "aero.mp3\n");
  const fs::path player = s.tmp / "player";
  fs::create_directories(player);
  const Result imported = s.run({"playlist", "import", "--init", player.string(), list.string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "Playlist 1 \"Fran PLS\": 1 track, 1 written, 0 already on the player\n");
  // In a label record, the text starts at offset 192 and ends with a zero byte. Here the å becomes
  // a.
  EXPECT_EQ(testsupport::readFile(player / "PLAYLIST" / "LIST001.inf").substr(192, 9),
            std::string("Fran PLS\0", 9));
  // The track label's title stores the Æ as the two letters AE.
  EXPECT_EQ(testsupport::readFile(player / "INFO" / "TRACK001.MP3").substr(192, 5),
            std::string("AEro\0", 5));

  const fs::path classic = s.tmp / "classic";
  fs::create_directories(classic);
  const Result added =
      s.run({"--classic-tags", "add", "--init", classic.string(), (s.pc / "aero.mp3").string()});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(testsupport::readFile(classic / "INFO" / "TRACK001.MP3").substr(192, 4),
            std::string("?r?\0", 4));
}

// Each case gets a fresh player folder and a list that names only gone.mp3, which does not exist.
// None of these runs may leave a ROOT.PL behind.
TEST(CliImport, RefusesWithAMessage) {
  struct Case {
    std::vector<std::string> args;  // after "playlist import"; "@" the player, "%" the list
    int status;
    const char* message;
  };
  const Case cases[] = {
      {{"@"}, 2, "usage: playlist import"},
      {{"@", "%", "Caf\xC3\xA9 \xE2\x99\xAB"}, 1, "cannot be stored as typed"},
      {{"--classic-tags", "@", "%", "Caf\xC3\xA9"}, 1, "cannot be stored as typed"},
      {{"@", "%"}, 1, "No playlist was made: none of the list's entries is a file"},
      {{"@", "%", "x", "y"}, 2, "usage: playlist import"},
  };
  for (const Case& c : cases) {
    Scratch s;
    const fs::path player = s.tmp / "player";
    // A MUSIC folder is present, so the player exists without --init.
    fs::create_directories(player / "MUSIC");
    const fs::path list = s.file("mix.m3u8", "gone.mp3\n");
    std::vector<std::string> args = {"playlist", "import"};
    for (const std::string& arg : c.args)
      args.push_back(arg == "@" ? player.string() : arg == "%" ? list.string() : arg);
    const Result r = s.run(args);
    SCOPED_TRACE(c.message);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(player / "ROOT.PL"));
  }
}

// Three songs are added and two playlists built, one with a repeated track. The player is
// exported, and each exported list is imported onto an empty folder. The copy must show the same
// playlists and hold each track once.
TEST(CliImport, AnExportedPlayerImportsBackAsItWas) {
  Scratch s;
  const fs::path player = s.tmp / "player";
  fs::create_directories(player);
  const Result added =
      s.run({"add", "--init", player.string(), s.song("Alpha"), s.song("Beta"), s.song("Gamma")});
  ASSERT_EQ(added.status, 0) << added.err;
  for (const std::vector<std::string>& step : std::vector<std::vector<std::string>>{
           {"new", "Road trip"},
           {"add", "1", "TRACK002.MP3", "TRACK001.MP3", "TRACK002.MP3"},
           {"new", "Quiet"},
           {"add", "2", "TRACK003.MP3", "TRACK001.MP3"}}) {
    // step[0] is the playlist subcommand, and the rest of the step follows the player path.
    std::vector<std::string> args = {"playlist", step[0], player.string()};
    args.insert(args.end(), step.begin() + 1, step.end());
    ASSERT_EQ(s.run(args).status, 0) << step[0];
  }
  const fs::path exported = s.tmp / "exported";
  ASSERT_EQ(s.run({"export", player.string(), exported.string()}).status, 0);

  const fs::path copy = s.tmp / "copy";
  fs::create_directories(copy);
  for (const char* list : {"Road trip.m3u8", "Quiet.m3u8"}) {
    const Result r =
        s.run({"playlist", "import", "--init", copy.string(), (exported / list).string()});
    EXPECT_EQ(r.status, 0) << list << ": " << r.err;
  }
  const std::vector<std::string> expected = {"Road trip: Beta, Alpha, Beta", "Quiet: Gamma, Alpha"};
  EXPECT_EQ(s.playlistTitles(player), expected);
  EXPECT_EQ(s.playlistTitles(copy), expected);
  EXPECT_EQ(testsupport::readFile(copy / "H2.PL"), "3\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\n");
}

// The list holds a kernel log file and a FIFO, either of which can block a reader, a path of a
// megabyte and one real song. Only the song may be written. The others are named on stderr, and
// the drive lock must be released at the end.
TEST(CliImport, EntriesThatCouldBlockAreLeftOutNamedAndLongOnesCut) {
  Scratch s;
  const fs::path player = s.tmp / "player";
  fs::create_directories(player / "MUSIC");
  const std::string one = s.song("One");
  const fs::path fifo = s.pc / "pipe.mp3";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // 1 << 20 is 1048576 x's, far beyond the 4000 bytes stderr may hold.
  const std::string longLine = "/" + std::string(1 << 20, 'x') + ".mp3";
  const fs::path list =
      s.file("mix.m3u8", "/proc/kmsg\n" + fifo.string() + "\n" + longLine + "\n" + one + "\n");

  // The 120-second limit turns a hang into a failed test instead of a stuck run.
  const Result r = testsupport::runCli({"playlist", "import", player.string(), list.string()},
                                       s.tmp.path(), std::chrono::seconds(120));
  // If the run was killed, its status and output mean nothing, so the test stops here.
  ASSERT_FALSE(r.timedOut) << "it hangs on a source that blocks";
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
  EXPECT_NE(r.out.find("1 track, 1 written"), std::string::npos) << r.out;
  for (const char* named : {"/proc/kmsg", "pipe.mp3"})
    EXPECT_NE(r.err.find(named), std::string::npos) << named << " in: " << r.err.substr(0, 2000);
  EXPECT_LT(r.err.size(), 4000U) << "the megabyte line is cut";
  EXPECT_NE(r.err.find("xxx\xe2\x80\xa6"), std::string::npos) << "with an ellipsis";
  EXPECT_TRUE(testsupport::driveLockFree(player));
}

// 1002 lines all name the same song. The playlist takes 999 entries and drops 1002 − 999 = 3, and
// only one file is written.
TEST(CliImport, AListLongerThanAPlaylistSaysHowManyEntriesWereDropped) {
  Scratch s;
  const fs::path player = s.tmp / "player";
  fs::create_directories(player / "MUSIC");
  const std::string one = s.song("One");
  std::string lines;
  for (int i = 0; i < 1002; ++i) lines += one + "\n";
  const Result r =
      s.run({"playlist", "import", player.string(), s.file("long.m3u8", lines).string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("999 tracks, 1 written"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("trackdeck-cli playlist import: A playlist holds at most 999 entries: the "
                       "last 3 of the list were left out"),
            std::string::npos)
      << r.err;
}

}  // namespace
