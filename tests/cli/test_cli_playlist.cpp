// trackdeck-cli playlist and ls on a temporary player drive: the bytes written and what ls reads
// back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/metadata/mp3bytes.h"
#include "tests/support/clirun.h"
#include "tests/support/playermount.h"
#include "tests/support/tempdir.h"
#include "tests/support/tmpfs.h"

namespace {

namespace fs = std::filesystem;

using Result = testsupport::CliResult;

Result runCli(const std::vector<std::string>& args, const testsupport::TempDir& tmp) {
  return testsupport::runCli(args, tmp.path());
}

// A drive with two stored tracks.
class PlayerFolder {
 public:
  PlayerFolder() {
    put("MUSIC/TRACK001.MP3", "not an mp3");
    put("MUSIC/TRACK002.MP3", "not an mp3");
    put("H2.PL", "2\nTRACK001.MP3\nTRACK002.MP3\n");
  }
  [[nodiscard]] std::string drive() const { return root_.string(); }
  void put(const std::string& relative, std::string_view bytes) const {
    testsupport::writeFile(root_ / relative, bytes);
  }
  [[nodiscard]] std::string get(const std::string& relative) const {
    return testsupport::readFile(root_ / relative);
  }
  [[nodiscard]] bool has(const std::string& relative) const { return fs::exists(root_ / relative); }
  void remove(const std::string& relative) const { fs::remove(root_ / relative); }
  [[nodiscard]] std::size_t fileCount() const {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      count += entry.is_regular_file();
    return count;
  }
  Result run(const std::vector<std::string>& args) const { return runCli(args, tmp_); }
  // The window's settings file in the user's configuration folder.
  void settings(std::string_view ini) const {
    testsupport::writeFile(tmp_ / "config" / "trackdeck" / "trackdeck.INI", ini);
  }
  // A file on the PC side.
  [[nodiscard]] std::string source(const std::string& name, std::string_view bytes) const {
    testsupport::writeFile(tmp_ / "pc" / name, bytes);
    return (tmp_ / "pc" / name).string();
  }
  // The "playlists" part of ls --json, as a fresh load reads it.
  std::string playlistsJson() const {
    const Result ls = run({"ls", "--json", drive()});
    EXPECT_EQ(ls.status, 0) << ls.err;
    const auto at = ls.out.find(",\"playlists\":");
    if (at == std::string::npos) return "no playlists in: " + ls.out;
    return ls.out.substr(at + 13, ls.out.size() - at - 13 - 2);  // without "}\n"
  }

 private:
  testsupport::TempDir tmp_;
  fs::path root_ = tmp_ / "player";
  testsupport::PlayerMount mount_{root_};
};

struct Step {
  const char* what;
  std::vector<std::string> args;  // after "playlist"; the drive is inserted second
  int status;
  const char* playlists;  // ls --json "playlists" afterwards
  const char* rootList;
};

TEST(CliPlaylist, StepsReadBackAfterAReload) {
  PlayerFolder player;
  const std::vector<Step> steps = {
      {"new",
       {"new", "Rock"},
       0,
       R"([{"name":"Rock","file":"LIST001.PL","entries":[]}])",
       "1,1\n\\LIST001.PL\n"},
      {"new with a Japanese name",
       {"new", "\xe3\x83\xad\xe3\x83\x83\xe3\x82\xaf"},
       0,
       R"([{"name":"Rock","file":"LIST001.PL","entries":[]},)"
       R"({"name":"ロック","file":"LIST002.PL","entries":[]}])",
       "2,2\n\\LIST001.PL\n\\LIST002.PL\n"},
      {"add in the order given, a track twice, any case",
       {"add", "1", "TRACK002.MP3", "track001.mp3", "TRACK002.MP3"},
       0,
       R"([{"name":"Rock","file":"LIST001.PL","entries":["TRACK002.MP3","TRACK001.MP3","TRACK002.MP3"]},)"
       R"({"name":"ロック","file":"LIST002.PL","entries":[]}])",
       "2,2\n\\LIST001.PL\n\\LIST002.PL\n"},
      {"drop the second entry",
       {"drop", "1", "2"},
       0,
       R"([{"name":"Rock","file":"LIST001.PL","entries":["TRACK002.MP3","TRACK002.MP3"]},)"
       R"({"name":"ロック","file":"LIST002.PL","entries":[]}])",
       "2,2\n\\LIST001.PL\n\\LIST002.PL\n"},
      {"rename to a name JSON must escape",
       {"rename", "1", "Say \"hi\" \\o/"},
       0,
       R"([{"name":"Say \"hi\" \\o/","file":"LIST001.PL","entries":["TRACK002.MP3","TRACK002.MP3"]},)"
       R"({"name":"ロック","file":"LIST002.PL","entries":[]}])",
       "2,2\n\\LIST001.PL\n\\LIST002.PL\n"},
      {"down takes the entries along",
       {"down", "1"},
       0,
       R"([{"name":"ロック","file":"LIST002.PL","entries":[]},)"
       R"({"name":"Say \"hi\" \\o/","file":"LIST001.PL","entries":["TRACK002.MP3","TRACK002.MP3"]}])",
       "2,2\n\\LIST002.PL\n\\LIST001.PL\n"},
      {"up on the first changes nothing",
       {"up", "1"},
       1,
       R"([{"name":"ロック","file":"LIST002.PL","entries":[]},)"
       R"({"name":"Say \"hi\" \\o/","file":"LIST001.PL","entries":["TRACK002.MP3","TRACK002.MP3"]}])",
       "2,2\n\\LIST002.PL\n\\LIST001.PL\n"},
      {"add of a track the drive lacks changes nothing",
       {"add", "1", "TRACK009.MP3"},
       1,
       R"([{"name":"ロック","file":"LIST002.PL","entries":[]},)"
       R"({"name":"Say \"hi\" \\o/","file":"LIST001.PL","entries":["TRACK002.MP3","TRACK002.MP3"]}])",
       "2,2\n\\LIST002.PL\n\\LIST001.PL\n"},
      {"drop of a position beyond the end changes nothing",
       {"drop", "2", "3"},
       1,
       R"([{"name":"ロック","file":"LIST002.PL","entries":[]},)"
       R"({"name":"Say \"hi\" \\o/","file":"LIST001.PL","entries":["TRACK002.MP3","TRACK002.MP3"]}])",
       "2,2\n\\LIST002.PL\n\\LIST001.PL\n"},
      {"rm",
       {"rm", "1"},
       0,
       R"([{"name":"Say \"hi\" \\o/","file":"LIST001.PL","entries":["TRACK002.MP3","TRACK002.MP3"]}])",
       "1,1\n\\LIST001.PL\n"},
      {"a playlist number out of range",
       {"rename", "2", "X"},
       1,
       R"([{"name":"Say \"hi\" \\o/","file":"LIST001.PL","entries":["TRACK002.MP3","TRACK002.MP3"]}])",
       "1,1\n\\LIST001.PL\n"},
      {"an unknown command",
       {"frob", "1"},
       2,
       R"([{"name":"Say \"hi\" \\o/","file":"LIST001.PL","entries":["TRACK002.MP3","TRACK002.MP3"]}])",
       "1,1\n\\LIST001.PL\n"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    std::vector<std::string> args = {"playlist", step.args[0], player.drive()};
    args.insert(args.end(), step.args.begin() + 1, step.args.end());
    const Result r = player.run(args);
    EXPECT_EQ(r.status, step.status) << r.err;
    EXPECT_EQ(r.err.empty(), step.status == 0) << r.err;
    EXPECT_EQ(player.playlistsJson(), step.playlists);
    EXPECT_EQ(player.get("ROOT.PL"), step.rootList);
  }
  EXPECT_EQ(player.get("PLAYLIST/LIST001.PL"), "2\nTRACK002.MP3\nTRACK002.MP3\n");
  EXPECT_FALSE(player.has("PLAYLIST/LIST002.PL"));
  EXPECT_FALSE(player.has("PLAYLIST/LIST002.inf"));
  // The label holds the name in CP932 at byte 192.
  EXPECT_EQ(player.get("PLAYLIST/LIST001.inf").substr(192, 13),
            std::string("Say \"hi\" \\o/\0", 13));
}

TEST(CliLs, ShowsTracksAndPlaylists) {
  PlayerFolder player;
  std::string label(1024, '\0');
  label.replace(192, 4, "Rock");
  player.put("PLAYLIST/LIST001.PL", "2\nTRACK001.MP3\nTRACK009.MP3\n");
  player.put("PLAYLIST/LIST001.inf", label);
  player.put("ROOT.PL", "1,1\n\\LIST001.PL\n");

  const Result json = player.run({"ls", "--json=1", player.drive()});
  ASSERT_EQ(json.status, 0) << json.err;
  const std::string emptyFields = R"(["","","","","","","","既","","","",""])";
  EXPECT_EQ(json.out, R"({"tracks":[{"caption":"TRACK001.MP3","fields":)" + emptyFields +
                          R"(},{"caption":"TRACK002.MP3","fields":)" + emptyFields +
                          R"(}],"playlists":[{"name":"Rock","file":"LIST001.PL",)"
                          R"("entries":["TRACK001.MP3"]}]})"
                          "\n");

  const Result text = player.run({"ls", player.drive()});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("TRACK002.MP3"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Rock"), std::string::npos) << text.out;
}

// Tag text is the drive's to choose: on a terminal it must not move the cursor
// or break a line, so plain ls escapes what --json escapes.
TEST(CliLs, ControlCharactersInTagsAreEscaped) {
  PlayerFolder player;
  // A new file: on fusefat, one truncated and written again did not read back whole.
  player.remove("MUSIC/TRACK001.MP3");
  player.put("MUSIC/TRACK001.MP3", mp3bytes::frames(20) + mp3bytes::id3v1("a\x1b[2Jb\x07"
                                                                          "c\nd\te",
                                                                          "Album\rX"));
  const Result text = player.run({"ls", player.drive()});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("\ta\\u001b[2Jb\\u0007c\\nd\\te\t"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\tAlbum\\rX\n"), std::string::npos) << text.out;
  for (const char c : {'\x1b', '\x07', '\r'}) EXPECT_EQ(text.out.find(c), std::string::npos);
}

// New renders the name in the settings' label font, as the window does: the
// bitmap equals that of a track label of the same text written by add.
TEST(CliPlaylist, NewUsesTheSettingsLabelFont) {
  PlayerFolder player;
  player.settings("[Label]\r\nFormat=Mix 1\r\n[Font]\r\nName=DejaVu Serif\r\nBold=1\r\n");
  const Result made = player.run({"playlist", "new", player.drive(), "Mix 1"});
  ASSERT_EQ(made.status, 0) << made.err;
  const Result added =
      player.run({"add", player.drive(), player.source("a.mp3", mp3bytes::frames(3))});
  ASSERT_EQ(added.status, 0) << added.err;
  const std::string playlist = player.get("PLAYLIST/LIST001.inf");
  const std::string track = player.get("INFO/TRACK003.MP3");
  ASSERT_EQ(playlist.size(), 1024u);
  ASSERT_EQ(track.size(), 1024u);
  EXPECT_NE(playlist[4], '\0') << "the name is rendered";
  EXPECT_EQ(playlist[4], track[4]) << "the label widths differ";
  EXPECT_EQ(playlist.substr(512), track.substr(512)) << "the label bitmaps differ";
}

struct ErrorCase {
  const char* what;
  int playlistFiles;  // LIST001.PL ... on the drive
  int listed;         // how many the root list names
  std::vector<std::string> args;
  int status;
  const char* message;
};

// "曲" 41 times: 82 bytes in CP932.
const std::string kKanji41 = [] {
  std::string text;
  for (int i = 0; i < 41; ++i) text += "\xe6\x9b\xb2";
  return text;
}();

TEST(CliPlaylist, RefusalsLeaveTheDriveAsItWas) {
  const std::vector<ErrorCase> cases = {
      {"a 17th playlist", 16, 16, {"playlist", "new", "DRIVE", "X"}, 1, "16 playlists"},
      {"no number free",
       999,
       1,
       {"playlist", "new", "DRIVE", "X"},
       1,
       "no playlist number is free"},
      {"an unknown drive",
       0,
       0,
       {"playlist", "new", "/nonexistent/player", "X"},
       2,
       "unknown drive"},
      {"ls of an unknown drive", 0, 0, {"ls", "--json", "/nonexistent/player"}, 2, "unknown drive"},
      {"a missing name", 0, 0, {"playlist", "new", "DRIVE"}, 2, "usage"},
      {"an empty name", 0, 0, {"playlist", "new", "DRIVE", ""}, 2, "empty"},
      {"a number that is no number", 2, 2, {"playlist", "up", "DRIVE", "2x"}, 1, "no playlist 2x"},
      // A name is stored whole or not at all: each says why.
      {"a name with a line break",
       0,
       0,
       {"playlist", "new", "DRIVE", "Road\nTrip"},
       1,
       "holds a line break"},
      {"a character the code page lacks and has no spelling for",
       0,
       0,
       {"playlist", "new", "DRIVE", "Caf\xc3\xa9 \xe2\x99\xab"},
       1,
       "CP932"},
      {"classic mode: a name the code page lacks",
       0,
       0,
       {"--classic-tags", "playlist", "new", "DRIVE", "Caf\xc3\xa9"},
       1,
       "CP932"},
      {"a name longer than the label holds",
       0,
       0,
       {"playlist", "new", "DRIVE", std::string(81, 'x')},
       1,
       "longer than the 80 bytes"},
      {"41 two-byte characters",
       0,
       0,
       {"playlist", "new", "DRIVE", kKanji41},
       1,
       "longer than the 80 bytes"},
      {"a new name with a line break",
       1,
       1,
       {"playlist", "rename", "DRIVE", "1", "A\r\nB"},
       1,
       "line break"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // fusefat makes a file in time growing with the square of the folder's
    // entries: 999 playlist files would take it most of an hour.
    if (testsupport::PlayerMount::fatMode() && c.playlistFiles > 100) continue;
    PlayerFolder player;
    std::string root = std::to_string(c.listed) + "," + std::to_string(c.listed) + "\n";
    for (int n = 1; n <= c.playlistFiles; ++n) {
      char stem[16];
      std::snprintf(stem, sizeof stem, "LIST%03d", n);
      player.put(std::string("PLAYLIST/") + stem + ".PL", "0\n");
      if (n <= c.listed) root += std::string("\\") + stem + ".PL\n";
    }
    player.put("ROOT.PL", root);
    const std::string before = player.playlistsJson();
    const auto filesBefore = player.fileCount();
    auto args = c.args;
    for (auto& arg : args)
      if (arg == "DRIVE") arg = player.drive();

    const Result r = player.run(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(player.get("ROOT.PL"), root);
    EXPECT_EQ(player.playlistsJson(), before);
    EXPECT_EQ(player.fileCount(), filesBefore);
  }
}

// The longest names the label holds are stored as they were typed.
TEST(CliPlaylist, NamesThatFillTheFieldAreStoredWhole) {
  PlayerFolder player;
  const std::string kanji40 = kKanji41.substr(3);
  for (const std::string& name : {std::string(80, 'x'), kanji40}) {
    const Result r = player.run({"playlist", "new", player.drive(), name});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(player.playlistsJson().find(name), std::string::npos) << player.playlistsJson();
  }
}

// A character the code page lacks is spelled with ones it has, stored without
// asking and said; the label's field holds the spelling.
TEST(CliPlaylist, NamesTheCodePageLacksAreTransliterated) {
  PlayerFolder player;
  const Result made = player.run({"playlist", "new", player.drive(), "Fr\xc3\xa5n PLS"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, "1\tLIST001.PL\n");
  EXPECT_NE(made.err.find("named \"Fran PLS\""), std::string::npos) << made.err;
  EXPECT_EQ(player.get("PLAYLIST/LIST001.inf").substr(192, 9), std::string("Fran PLS\0", 9));

  // Москва: the code page has Cyrillic, which stays as typed.
  const std::string moscow = "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0";
  const Result renamed = player.run({"playlist", "rename", player.drive(), "1",
                                     "Stra\xc3\x9f"
                                     "e " +
                                         moscow});
  ASSERT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_NE(renamed.err.find("named \"Strasse " + moscow + "\""), std::string::npos) << renamed.err;
  EXPECT_NE(player.playlistsJson().find("\"Strasse " + moscow + "\""), std::string::npos)
      << player.playlistsJson();

  // A name the code page holds whole is stored without a word.
  const Result plain = player.run({"playlist", "rename", player.drive(), "1", moscow});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
}

// Writes to the file until the drive refuses; the system's reason, or empty when it never did.
std::string fill(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  const std::string chunk(1 << 20, 'f');
  std::string reason;
  for (int written = 0; written < 1024 && reason.empty(); ++written) {
    if (::write(fd, chunk.data(), chunk.size()) < 0) reason = std::strerror(errno);
  }
  ::close(fd);
  return reason;
}

// A drive that refuses a write is named with the system's reason, not a guess.
TEST(CliPlaylist, RefusedWritesSayTheSystemsReason) {
  PlayerFolder player;
  player.put("ROOT.PL", "1,1\n\\LIST001.PL\n");
  player.put("PLAYLIST/LIST001.PL", "0\n");
  const fs::path root = player.drive();
  // A plain folder shares the machine's disk: a small tmpfs takes its place. A FAT image is
  // filled as it is.
  std::optional<testsupport::Tmpfs> small;
  if (!testsupport::PlayerMount::fatMode()) {
    const fs::path kept = root.parent_path() / "kept";
    fs::rename(root, kept);
    fs::create_directories(root);
    small.emplace(root, "size=256k");
    if (!small->ok()) GTEST_SKIP() << "cannot mount a tmpfs here: " << small->why();
    fs::copy(kept, root, fs::copy_options::recursive);
  }
  // Whatever room is left is taken. The reason differs between file systems
  // (fusefat says EPERM where tmpfs says ENOSPC): it is what the writer was told.
  const std::string reason = fill(root / "filler");
  ASSERT_NE(reason, "") << "the drive took 1 GB without filling";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"playlist", "new", player.drive(), "X"},
        std::vector<std::string>{"playlist", "add", player.drive(), "1", "TRACK001.MP3"}}) {
    SCOPED_TRACE(args[1]);
    const Result r = player.run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
  }
}

// Playlists past the 16th are not loaded, and a change to the playlists drops
// them from the root list: the user hears of it before, not after.
TEST(CliPlaylist, ALongRootListIsAnnounced) {
  PlayerFolder player;
  std::string root = "18,18\n";
  for (int n = 1; n <= 18; ++n) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "LIST%03d", n);
    player.put(std::string("PLAYLIST/") + stem + ".PL", "0\n");
    root += std::string("\\") + stem + ".PL\n";
  }
  player.put("ROOT.PL", root);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"ls", player.drive()},
        std::vector<std::string>{"playlist", "up", player.drive(), "2"}}) {
    SCOPED_TRACE(args[0]);
    const Result r = player.run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("ROOT.PL names 18 playlists; only the first 16"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("LIST017.PL, LIST018.PL"), std::string::npos) << r.err;
  }
  const Result quiet = player.run({"ls", player.drive()});
  EXPECT_EQ(quiet.err.find("ROOT.PL names"), std::string::npos) << "16 left after the change";
}

}  // namespace
