// trackdeck-cli add and rm on a temporary player drive: the files and index
// they leave, and the refusals with a clear message and a failing status.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/metadata/mp3bytes.h"
#include "tests/support/clirun.h"
#include "tests/support/playermount.h"
#include "tests/support/tempdir.h"
#include "tests/support/tmpfs.h"

namespace {

namespace fs = std::filesystem;

using Result = testsupport::CliResult;

// A player drive at T/player, PC files in T/pc, the user's configuration in
// T/config (drive letters, settings file).
class Fixture {
 public:
  // pc must exist before source() writes into it, and drives before a test adds a letter link.
  Fixture() {
    fs::create_directories(tmp_ / "pc");
    fs::create_directories(config() / "drives");
  }
  [[nodiscard]] fs::path root() const { return tmp_ / "player"; }
  [[nodiscard]] fs::path config() const { return tmp_ / "config" / "trackdeck"; }
  [[nodiscard]] const testsupport::TempDir& tmp() const { return tmp_; }
  void put(const std::string& relative, std::string_view bytes) const {
    testsupport::writeFile(root() / relative, bytes);
  }
  [[nodiscard]] std::string get(const std::string& relative) const {
    return testsupport::readFile(root() / relative);
  }
  [[nodiscard]] bool has(const std::string& relative) const {
    return fs::exists(root() / relative);
  }
  // Writes under T/pc and returns the absolute path that tests pass to add.
  [[nodiscard]] std::string source(const std::string& name, std::string_view bytes) const {
    testsupport::writeFile(tmp_ / "pc" / name, bytes);
    return (tmp_ / "pc" / name).string();
  }
  // An MP3 file on the PC: a few frames of a recording of its own after a tag naming it.
  [[nodiscard]] std::string mp3(const std::string& name, std::size_t frames = 3) const {
    // The name goes into tag and recording alike, so files of different names never share bytes.
    return source(name, mp3bytes::id3v1(name) + mp3bytes::recording(frames, name));
  }

  Result run(const std::vector<std::string>& args) const {
    return testsupport::runCli(args, tmp_.path());
  }

 private:
  testsupport::TempDir tmp_;
  // Declared after tmp_, so it is built with a path inside the temporary folder that already
  // exists.
  testsupport::PlayerMount drive_{tmp_ / "player"};
};

using testsupport::Tmpfs;

TEST(CliTracks, AddWritesFilesAndListsThenRmDeletes) {
  Fixture f;
  // A player that already holds one track: its music file, a 1024-byte label in INFO and an index
  // naming it.
  f.put("MUSIC/TRACK001.MP3", "stored");
  f.put("INFO/TRACK001.MP3", std::string(1024, '\0'));
  f.put("H2.PL", "1\nTRACK001.MP3\n");
  const std::string a = f.mp3("a.mp3");
  const std::string b = f.mp3("b.mp3");
  // A list's #EXTM3U line is no entry; b.mp3 is found relative to the list's folder.
  const std::string list = f.source("list.m3u", "#EXTM3U\nb.mp3\n");

  const Result add = f.run({"add", f.root().string(), a, list});
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(add.err, "") << "no progress when stderr is not a terminal";
  // New tracks number on from the highest existing one: a is TRACK002, and b, through the list,
  // TRACK003; each output line is "NAME <- source".
  EXPECT_EQ(add.out, "TRACK002.MP3 <- " + a + "\nTRACK003.MP3 <- " + b + "\n");
  EXPECT_EQ(f.get("H2.PL"), "3\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\n");
  EXPECT_EQ(f.get("MUSIC/TRACK003.MP3"), testsupport::readFile(b));
  // Each added track also gets a 1024-byte label file under INFO.
  EXPECT_EQ(f.get("INFO/TRACK002.MP3").size(), 1024u);

  // rm matches track names regardless of case, and removes the music and label files along with
  // the index entry.
  const Result rm = f.run({"rm", f.root().string(), "track002.mp3", "TRACK001.MP3"});
  ASSERT_EQ(rm.status, 0) << rm.err;
  EXPECT_EQ(f.get("H2.PL"), "1\nTRACK003.MP3\n");
  EXPECT_FALSE(f.has("MUSIC/TRACK001.MP3"));
  EXPECT_FALSE(f.has("INFO/TRACK002.MP3"));
  EXPECT_TRUE(f.has("MUSIC/TRACK003.MP3"));
}

TEST(CliTracks, ARecordingAlreadyOnThePlayerIsNotCopiedAgainUnlessAsked) {
  Fixture f;
  // Fifty frames with the tag after them, at the end of the file rather than before it.
  const std::string song = f.source("song.mp3", mp3bytes::frames(50) + mp3bytes::id3v1("Song"));
  ASSERT_EQ(f.run({"add", "--init", f.root().string(), song}).status, 0);

  const Result again = f.run({"add", f.root().string(), song});
  // A source already on the player is left out: status 1, with the player name it matches in the
  // message.
  EXPECT_EQ(again.status, 1) << "files left out";
  EXPECT_EQ(again.err,
            "trackdeck-cli add: left out, already on the player as TRACK001.MP3: " + song + "\n");
  EXPECT_EQ(f.get("H2.PL"), "1\nTRACK001.MP3\n");

  // --copy-duplicates copies it all the same, under the next free name.
  const Result copied = f.run({"add", "--copy-duplicates", f.root().string(), song});
  ASSERT_EQ(copied.status, 0) << copied.err;
  EXPECT_EQ(f.get("H2.PL"), "2\nTRACK001.MP3\nTRACK002.MP3\n");
}

// Host file names a FAT drive refuses, and one too long to grow by a suffix,
// are written as any other: no file on the drive is named after them.
TEST(CliTracks, SourceNamesTheDriveWouldRefuseAreWritten) {
  Fixture f;
  std::vector<std::string> args{"add", "--init", f.root().string()};
  // Names with ?, quotes, <, > and a colon, and one of 246 n's plus ".mp3", 250 characters in all.
  const std::string names[] = {"Who?.mp3", "a \"b\" <c>.mp3", "Live: Tokyo.mp3",
                               std::string(246, 'n') + ".mp3"};
  std::string expected;
  int number = 0;
  for (const std::string& name : names) {
    // Frame counts of 3, 4, 5 and 6 give each file its own length.
    args.push_back(f.mp3(name, 3 + static_cast<std::size_t>(number)));
    // "TRACK00" plus the number is only right for fewer than ten files; there are four.
    expected += "TRACK00" + std::to_string(++number) + ".MP3 <- " + args.back() + "\n";
  }
  const Result add = f.run(args);
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(add.out, expected);
  EXPECT_EQ(f.get("H2.PL"), "4\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\nTRACK004.MP3\n");
  // The longest name's file is stored whole as TRACK004.MP3.
  EXPECT_EQ(f.get("MUSIC/TRACK004.MP3"), testsupport::readFile(args.back()));
  EXPECT_EQ(f.get("INFO/TRACK002.MP3").size(), 1024u);
}

TEST(CliTracks, DriveLetterFromTheTable) {
  Fixture f;
  // A file symlink named with a lowercase letter also serves as a drive entry.
  fs::create_symlink(f.root(), f.config() / "drives" / "e:");
  // "E:" finds the "e:" entry, so letters match regardless of case.
  const Result add = f.run({"add", "--init", "E:", f.mp3("a.mp3")});
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(f.get("H2.PL"), "1\nTRACK001.MP3\n");
  // A bare letter without its colon names the drive too.
  const Result rm = f.run({"rm", "e", "TRACK001.MP3"});
  ASSERT_EQ(rm.status, 0) << rm.err;
  // Removing the only track leaves an index of count 0 and no names.
  EXPECT_EQ(f.get("H2.PL"), "0\n");
}

TEST(CliTracks, LabelFormatFromSettingsAndOption) {
  Fixture f;
  // Settings file with CRLF line ends; the first add takes its label format from it.
  testsupport::writeFile(f.config() / "trackdeck.INI", "[Label]\r\nFormat=MMMMMMMMMMMM\r\n");
  ASSERT_EQ(f.run({"add", "--init", f.root().string(), f.mp3("a.mp3")}).status, 0);
  // --format on the second add overrides the settings file.
  ASSERT_EQ(f.run({"add", "--format", "i", f.root().string(), f.mp3("b.mp3")}).status, 0);
  const auto wide = static_cast<unsigned char>(f.get("INFO/TRACK001.MP3").at(4));
  const auto narrow = static_cast<unsigned char>(f.get("INFO/TRACK002.MP3").at(4));
  // The byte at offset 4 of the label made with the settings format must exceed the --format one
  // by more than 40.
  EXPECT_GT(wide, narrow + 40) << "settings format " << int(wide) << ", --format " << int(narrow);
}

// A folder stands for its audio files, below it too, in name order, as the
// window's Add folder reads it; other files in it are passed over.
TEST(CliTracks, AddOfAFolderWritesItsAudioFilesInNameOrder) {
  Fixture f;
  // b is written before a, so the output order comes from the names, not from when the files were
  // made.
  const std::string b = f.mp3("album/b.mp3");
  const std::string a = f.mp3("album/a.mp3");
  const std::string disc2 = f.mp3("album/cd2/01.mp3");
  const std::string loose = f.mp3("loose.mp3");
  // A non-audio file inside the folder, which add must pass over.
  static_cast<void>(f.source("album/cover.jpg", "not audio"));
  fs::create_directories(f.tmp() / "pc" / "empty");

  const Result add =
      f.run({"add", "--init", f.root().string(), (f.tmp() / "pc" / "album").string(), loose});
  ASSERT_EQ(add.status, 0) << add.err;
  // Files come in name order with the subfolder's files in their place, a, b, cd2/01, and then the
  // loose file given after the folder.
  EXPECT_EQ(add.out, "TRACK001.MP3 <- " + a + "\nTRACK002.MP3 <- " + b + "\nTRACK003.MP3 <- " +
                         disc2 + "\nTRACK004.MP3 <- " + loose + "\n");

  const std::string empty = (f.tmp() / "pc" / "empty").string();
  // A folder with no audio files is left out with status 1, and the index keeps its four tracks.
  const Result none = f.run({"add", f.root().string(), empty});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "trackdeck-cli add: left out, a folder without audio files: " + empty + "\n");
  EXPECT_EQ(f.get("H2.PL"), "4\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\nTRACK004.MP3\n");
}

// add reads the files of M3U lists; M3U8 and PLS lists are playlists, which
// playlist import makes: add says so and writes the other files.
TEST(CliTracks, AddOfAPlaylistListPointsToPlaylistImport) {
  // The command it suggests reads back in a shell: a name with a space or a quote is quoted.
  const struct {
    const char* name;
    const char* quote;
    const char* tail;
  } rows[] = {{"mix.pls", "", ""},
              {"mix.m3u8", "", ""},
              {"Road Trip.PLS", "'", "'"},
              {"Rock'n'Roll.m3u8", "'", "'"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    const std::string song = f.mp3("song.mp3");
    // The content is PLS whatever the extension, so the extension alone is what marks the file as
    // a playlist.
    const std::string list = f.source(row.name, "[playlist]\nFile1=song.mp3\nNumberOfEntries=1\n");
    const Result add = f.run({"add", "--init", f.root().string(), list, song});
    EXPECT_EQ(add.status, 1) << "done in part";
    EXPECT_NE(add.err.find("left out, a playlist: " + list), std::string::npos) << add.err;
    std::string quoted = list;
    // Each ' becomes '\'' as a shell needs it inside single quotes; at += 4 steps past the four
    // inserted characters, so Rock'n'Roll.m3u8 turns into Rock'\''n'\''Roll.m3u8.
    for (std::size_t at = 0; (at = quoted.find('\'', at)) != std::string::npos; at += 4)
      quoted.replace(at, 1, "'\\''");
    // The suggested command, drive first and then the list's path, is followed right away by a
    // closing parenthesis in the message.
    EXPECT_NE(add.err.find("trackdeck-cli playlist import " + f.root().string() + " " + row.quote +
                           quoted + row.tail + ")"),
              std::string::npos)
        << add.err;
    // The song given beside the list is still written.
    EXPECT_EQ(add.out, "TRACK001.MP3 <- " + song + "\n");
    EXPECT_EQ(f.get("H2.PL"), "1\nTRACK001.MP3\n");
  }
}

// One refused command: a label for failure messages, the argument list, the expected exit status
// and a part of stderr.
struct Refusal {
  const char* what;
  std::vector<std::string> args;  // "@" stands for the drive, "%" for an existing PC file
  int status;
  const char* message;
};

TEST(CliTracks, RefusesWithAMessage) {
  // Status 2 marks usage and drive errors; status 1 marks a file or track that cannot be used.
  const Refusal cases[] = {
      {"unknown letter", {"add", "q:", "%"}, 2, "unknown drive 'q:'"},
      {"missing folder", {"add", "/nonexistent/player", "%"}, 2, "unknown drive"},
      {"missing file", {"add", "@", "%", "/nonexistent/x.mp3"}, 1, "no such file: /nonexistent"},
      {"missing list", {"add", "@", "/nonexistent/l.m3u"}, 1, "no such file"},
      {"no file", {"add", "@"}, 2, "usage"},
      {"unknown option", {"add", "--fast", "@", "%"}, 2, "unknown option"},
      {"rm of a track not stored", {"rm", "@", "TRACK007.MP3"}, 1, "TRACK007.MP3"},
      {"rm without a name", {"rm", "@"}, 2, "usage"},
  };
  for (const Refusal& c : cases) {
    Fixture f;
    // Each case gets a fresh player with an empty index, so the checks below show that nothing was
    // written.
    f.put("H2.PL", "0\n");
    const std::string file = f.mp3("a.mp3");
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
      // Stands the drive's path in for "@" and the PC file for "%"; any other argument is passed
      // as it is.
      args.push_back(arg == "@" ? f.root().string() : arg == "%" ? file : arg);
    }
    const Result r = f.run(args);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    // No MUSIC folder at all means no track file was written, not even partly.
    EXPECT_FALSE(f.has("MUSIC")) << c.what << ": nothing written";
    EXPECT_EQ(f.get("H2.PL"), "0\n") << c.what;
  }
}

TEST(CliTracks, FullDriveIsRefusedBeforeWriting) {
  Fixture f;
  // A 1M tmpfs on the player folder gives a drive that is small enough to fill.
  Tmpfs mount(f.root(), "size=1M");
  if (!mount.ok()) GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.why();
  const Result r = f.run({"add", "--init", f.root().string(), f.mp3("big.mp3", (2 << 20) / 417)});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("full"), std::string::npos) << r.err;
  EXPECT_FALSE(f.has("MUSIC/TRACK001.MP3"));
  // Even with --init no index is made, so the refusal comes before anything is written to the
  // drive.
  EXPECT_FALSE(f.has("H2.PL"));
}

TEST(CliTracks, ReadOnlyDriveIsRefused) {
  Fixture f;
  Tmpfs mount(f.root(), "size=1M");
  if (!mount.ok()) GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.why();
  // Files are put on the tmpfs first, while it can still be written.
  f.put("MUSIC/TRACK001.MP3", "stored");
  f.put("H2.PL", "1\nTRACK001.MP3\n");
  // Remounts the same tmpfs read-only; where that is not allowed, the test is skipped.
  if (::mount(nullptr, f.root().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    GTEST_SKIP() << "cannot remount read-only: " << std::strerror(errno);
  }
  const Result add = f.run({"add", f.root().string(), f.mp3("a.mp3")});
  EXPECT_EQ(add.status, 1);
  EXPECT_NE(add.err.find("read-only"), std::string::npos) << add.err;
  const Result rm = f.run({"rm", f.root().string(), "TRACK001.MP3"});
  EXPECT_EQ(rm.status, 1);
  EXPECT_NE(rm.err.find("read-only"), std::string::npos) << rm.err;
  // Neither add nor rm changed the index or the stored track.
  EXPECT_EQ(f.get("H2.PL"), "1\nTRACK001.MP3\n");
  EXPECT_TRUE(f.has("MUSIC/TRACK001.MP3"));
}

TEST(CliTracks, AListsEntriesThatCouldBlockOrNameNothingAreLeftOutAndNamed) {
  Fixture f;
  f.put("H2.PL", "0\n");
  const std::string good = f.mp3("good.mp3", 50);
  const fs::path fifo = f.tmp() / "pc" / "pipe.mp3";
  // A FIFO with an audio name would block a reader that opens it and waits for a writer.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
  // A 1 MiB line; an entry that long must not be echoed whole in the error output.
  const std::string longLine(1 << 20, 'x');
  const std::string list = f.source(
      "mix.m3u", "/proc/kmsg\n" + fifo.string() + "\n" + (f.tmp() / "pc" / "gone.mp3").string() +
                     "\nhttp://radio.example/a.mp3\n" + good + "\n/" + longLine + "\n");

  // The 120-second limit turns a hang into a timed-out result instead of a stuck test.
  const Result r = testsupport::runCli({"add", f.root().string(), list}, f.tmp().path(),
                                       std::chrono::seconds(120));
  ASSERT_FALSE(r.timedOut) << "it hangs on a source that blocks";
  EXPECT_EQ(r.status, 1) << r.err;
  // The one usable entry is still added, as TRACK001.
  EXPECT_EQ(f.get("H2.PL"), "1\nTRACK001.MP3\n") << "the good file still goes";
  for (const std::string named :
       {"/proc/kmsg", "pipe.mp3: not a file", "gone.mp3: not on this computer",
        "http://radio.example/a.mp3: a network address"})
    EXPECT_NE(r.err.find(named), std::string::npos) << named << " in: " << r.err.substr(0, 4000);
  // With a 1 MiB line among the entries, stderr staying under 20000 bytes shows the line was
  // shortened.
  EXPECT_LT(r.err.size(), 20000U) << "a long line is not echoed whole";
  // After the command exits, the drive's lock is no longer held.
  EXPECT_TRUE(testsupport::driveLockFree(f.root()));
}

}  // namespace
