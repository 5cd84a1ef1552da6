// Export of a player's tracks and playlists to a folder: names from the tags,
// made safe and unique, playlists over the copies, and a player left untouched.
#include "ops/exportops.h"
#include "ops/workspacestate.h"

#include <sys/mount.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ops/writesession.h"
#include "platform/codepage.h"
#include "tests/metadata/mp3bytes.h"
#include "tests/playlists/playerdrive.h"
#include "tests/support/filesizelimit.h"

namespace {

namespace fs = std::filesystem;
using playlisttest::PlayerDrive;

// The four ID3 texts the helper writes; an empty field writes no frame.
struct Tags {
  std::string title, artist, album, track;
};

// An MP3 file with an ID3v2.3 tag holding the texts given (bytes in the tag's code page);
// 20 frames are the least the stream analysis takes as audio.
std::string mp3(const Tags& tags, std::size_t frames = 20) {
  // Frames go in the order title, artist, album, track; when every field is empty no ID3 tag is
  // written at all, only the audio frames.
  std::string body;
  const std::pair<const char*, const std::string*> fields[] = {
      {"TIT2", &tags.title}, {"TPE1", &tags.artist}, {"TALB", &tags.album}, {"TRCK", &tags.track}};
  for (const auto& [id, value] : fields) {
    if (!value->empty()) body += mp3bytes::frameV3(id, mp3bytes::text(*value));
  }
  return (body.empty() ? std::string() : mp3bytes::id3v2(3, body)) + mp3bytes::frames(frames);
}

// Every file below the folder (relative path, with "/") and its bytes.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
  // Only regular files get keys, so folders show only through the paths below them; the map orders
  // keys bytewise, which fixes what keysOf returns.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(folder).generic_string()] =
          testsupport::readFile(entry.path());
  }
  return files;
}

// Every entry of the player with its bytes and modification time.
std::map<std::string, std::string> playerState(const fs::path& root) {
  // Unlike filesBelow, folders are included and each value starts with the modification stamp, so
  // comparing two states catches changed time stamps as well as changed bytes.
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto time = fs::last_write_time(entry.path()).time_since_epoch().count();
    state[entry.path().lexically_relative(root).generic_string()] =
        std::to_string(time) + ":" +
        (entry.is_regular_file() ? testsupport::readFile(entry.path()) : "folder");
  }
  return state;
}

// Keys come out bytewise: a space sorts before a dot and uppercase before "_" before lowercase, so
// "01 Intro (2).mp3" precedes "01 Intro.mp3" and "_.._x/..." follows "Unknown Artist/...".
std::vector<std::string> keysOf(const std::map<std::string, std::string>& files) {
  std::vector<std::string> keys;
  for (const auto& [key, bytes] : files) keys.push_back(key);
  return keys;
}

// A player with the tracks (TRACK001.MP3 ...) indexed in order.
struct Player {
  PlayerDrive d;
  testsupport::TempDir out;
  // The export folder does not exist yet and sits alone in a temporary folder, so a test can also
  // check that nothing appears beside it.
  fs::path target = out / "export";

  // Names count up from TRACK001.MP3 by position; with two tracks the index reads
  // "2\nTRACK001.MP3\nTRACK002.MP3\n". No playlist or root list is written here.
  explicit Player(const std::vector<std::string>& tracks) {
    std::string index = std::to_string(tracks.size()) + "\n";
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "TRACK%03d.MP3", static_cast<int>(i + 1));
      d.put(std::string("MUSIC/") + name, tracks[i]);
      index += std::string(name) + "\n";
    }
    d.put("H2.PL", index);
  }
  // only names the tracks to export, and nullopt exports them all; progress goes to exportTracks
  // as given.
  ops::ExportReport run(std::optional<std::vector<std::string>> only = std::nullopt,
                        const ops::ExportProgress& progress = {}) const {
    ops::ExportRequest request;
    request.target = target;
    request.only = std::move(only);
    return ops::exportTracks(ops::toDriveRef(d.drive()), request, progress);
  }
};

TEST(SafeFileName, HostileNamesBecomeOneHarmlessComponent) {
  // 100 "é" are 200 bytes: the cut at 120 bytes keeps 60 of them, but behind a leading "a" only 59
  // fit, in 119 bytes, since a 120th byte would split a character.
  const std::string longUtf8 = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "\xc3\xa9";  // é, two bytes
    return s;
  }();
  struct Case {
    std::string in;
    std::string out;
  };
  // Slashes and the characters a file name may not hold become "_", and dots and spaces at either
  // end go, so "../../x" ends as "_.._x"; reserved device names get "_" before any extension,
  // while Console and COM10 are not reserved, and each byte of invalid UTF-8 becomes one "_".
  const Case cases[] = {
      {"Intro", "Intro"},
      {"../../x", "_.._x"},
      {"a/b\\c", "a_b_c"},
      {"AC/DC: Live? \"<1>\" *|", "AC_DC_ Live_ __1__ __"},
      {"..", "Fallback"},
      {"...", "Fallback"},
      {"", "Fallback"},
      {"  .hidden  ", "hidden"},
      {"Trailing dots...", "Trailing dots"},
      {std::string("a\0b\nc\x7f", 6), "a b c"},
      {"\xc2\x85x", "x"},  // a C1 control (NEL)
      {"CON", "CON_"},
      {"con.txt", "con_.txt"},
      {"LPT9", "LPT9_"},
      {"Console", "Console"},
      {"COM10", "COM10"},
      {"bad \xff\xfe utf8 \xe3\x81", "bad __ utf8 __"},
      {"\xed\xa0\x80", "___"},  // a surrogate is no UTF-8
      {longUtf8 + "x", longUtf8.substr(0, 120)},
      {"a" + longUtf8, "a" + longUtf8.substr(0, 118)},  // no half character at the cut
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ops::safeFileName(c.in, "Fallback"), c.out) << "for " << c.in;
  }
  // With an empty fallback, ".." still yields a name, "_".
  EXPECT_EQ(ops::safeFileName("..", ""), "_");
  // The fallback follows the same rules: "../x" loses its leading dots and its slash becomes "_".
  EXPECT_EQ(ops::safeFileName("", "../x"), "_x") << "the fallback is made safe too";
}

TEST(ExportTracks, NamesFromTagsUniqueAndPlaylistsOverTheCopies) {
  // Tracks 1 and 2 share their tags; track 3 has no tag; track 4 has hostile texts and no number;
  // track 5 differs from track 1 only in case; track 6's title bytes are not CP932 text.
  Player p({mp3({"Intro", "Band", "First", "1"}), mp3({"Intro", "Band", "First", "1/9"}), mp3({}),
            mp3({"CON", "../../x", "a/b", ""}), mp3({"intro", "band", "FIRST", "01"}),
            mp3({"\xfd\xfe\xff", "", "", ""})});  // no CP932
  // Of these four entries, TRACK009.MP3 and ../H2.PL are the two skipped ones; playlist 2 repeats
  // this name and playlist 3's name falls back to "Playlist".
  p.d.addPlaylist(1, "Road Trip", {"TRACK002.MP3", "TRACK001.MP3", "TRACK009.MP3", "../H2.PL"});
  p.d.addPlaylist(2, "Road Trip", {"TRACK004.MP3"});
  p.d.addPlaylist(3, "..", {});
  p.d.writeRootList({1, 2, 3});
  const auto before = playerState(p.d.root());

  const ops::ExportReport report = p.run();
  ASSERT_EQ(report.error, "");
  EXPECT_EQ(report.exported, 6);
  EXPECT_EQ(report.playlists, 3);
  EXPECT_EQ(report.skippedEntries, 2);
  EXPECT_EQ(playerState(p.d.root()), before) << "the player is only read";

  const auto files = filesBelow(p.target);
  // Track numbers "1", "1/9" and "01" all give "01", copies get " (2)", " (3)" in index order, the
  // folder keeps the first spelling, track 3 keeps its player name and track 6's three bytes
  // become "___".
  EXPECT_EQ(keysOf(files), (std::vector<std::string>{
                               "Band/First/01 Intro (2).mp3",
                               "Band/First/01 Intro.mp3",
                               "Band/First/01 intro (3).mp3",  // "band/FIRST" folds alike

                               "Playlist.m3u8",
                               "Road Trip (2).m3u8",
                               "Road Trip.m3u8",
                               "Unknown Artist/Unknown Album/TRACK003.mp3",
                               "Unknown Artist/Unknown Album/___.mp3",
                               "_.._x/a_b/CON_.mp3",
                           }));
  // Exactly one entry beside nothing: no temporary file or stray folder is left next to the export
  // folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(p.out.path()), fs::directory_iterator()), 1)
      << "nothing beside the export folder";
  EXPECT_EQ(files.at("Band/First/01 Intro.mp3"), p.d.get("MUSIC/TRACK001.MP3"));
  EXPECT_EQ(files.at("Band/First/01 Intro (2).mp3"), p.d.get("MUSIC/TRACK002.MP3"));
  // Entries follow the player's playlist order, each with duration 0 and "artist - title"; the
  // header names the source playlist file.
  EXPECT_EQ(files.at("Road Trip.m3u8"),
            "#EXTM3U\n# exported by trackdeck from LIST001.PL\n"
            "#EXTINF:0,Band - Intro\nBand/First/01 Intro (2).mp3\n"
            "#EXTINF:0,Band - Intro\nBand/First/01 Intro.mp3\n");
  // The EXTINF line keeps the raw artist text; only the path is made safe.
  EXPECT_EQ(files.at("Road Trip (2).m3u8"),
            "#EXTM3U\n# exported by trackdeck from LIST002.PL\n#EXTINF:0,../../x - "
            "CON\n_.._x/a_b/CON_.mp3\n");
  // An empty playlist in a full export still gets a file holding the header lines alone.
  EXPECT_EQ(files.at("Playlist.m3u8"), "#EXTM3U\n# exported by trackdeck from LIST003.PL\n");
  EXPECT_EQ(report.message(),
            "Exported 6 tracks and 3 playlists to " + p.target.string() +
                "; 2 playlist entries left out, their files missing on the player");
}

TEST(ExportTracks, TheSelectionOnlyAndNothingOverwritten) {
  Player p({mp3({"Intro", "Band", "First", "1"}), mp3({"Outro", "Band", "First", "2"})});
  p.d.addPlaylist(1, "Both", {"TRACK001.MP3", "TRACK002.MP3"});
  p.d.addPlaylist(2, "Other", {"TRACK001.MP3"});
  p.d.writeRootList({1, 2});
  testsupport::writeFile(p.target / "Band" / "First" / "02 Outro.mp3", "mine");
  testsupport::writeFile(p.target / "both.M3U8", "mine too");

  // The lowercase name still selects TRACK002.MP3.
  const ops::ExportReport report = p.run(std::vector<std::string>{"track002.mp3"});
  ASSERT_EQ(report.error, "");
  EXPECT_EQ(report.exported, 1);
  EXPECT_EQ(report.playlists, 1) << "a playlist with no exported entry is left out";
  const auto files = filesBelow(p.target);
  // The user's "02 Outro.mp3" and "both.M3U8" keep their bytes; the new copy and playlist get "
  // (2)", the playlist clash found despite the differing case of name and extension.
  EXPECT_EQ(keysOf(files),
            (std::vector<std::string>{"Band/First/02 Outro (2).mp3", "Band/First/02 Outro.mp3",
                                      "Both (2).m3u8", "both.M3U8"}));
  EXPECT_EQ(files.at("Band/First/02 Outro.mp3"), "mine");
  EXPECT_EQ(files.at("both.M3U8"), "mine too");
  EXPECT_EQ(files.at("Both (2).m3u8"),
            "#EXTM3U\n# exported by trackdeck from LIST001.PL\n#EXTINF:0,Band - "
            "Outro\nBand/First/02 Outro (2).mp3\n");

  // A name no stored track has yields no export, and the message says which name.
  const ops::ExportReport unknown = p.run(std::vector<std::string>{"TRACK007.MP3"});
  EXPECT_EQ(unknown.message(),
            "Nothing was exported: no track named TRACK007.MP3 is stored on the drive.");
}

TEST(ExportTracks, AStopLeavesNoPartialFile) {
  // The second track has 60 frames against 20, so it is the copy both cases stop.
  Player p({mp3({"Small", "A", "B", "1"}), mp3({"Large", "A", "B", "2"}, 60),
            mp3({"Small too", "A", "B", "3"})});
  p.d.addPlaylist(1, "List", {"TRACK001.MP3"});
  p.d.writeRootList({1});
  struct Case {
    const char* what;
    bool cancel;  // else a file-size limit fails the large copy
    std::string inMessage;
  };
  const Case cases[] = {
      {"a write the system refuses", false, "TRACK002.MP3: "},
      {"Cancel during the second copy", true, "cancelled after 1 of 3 tracks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(p.target);
    ops::ExportReport report;
    if (c.cancel) {
      // While done is 0 the first copy always goes on; after it, the first call with 12000 or more
      // bytes copied returns false and cancels.
      report = p.run(std::nullopt, [](int done, int, std::int64_t copied, std::int64_t) {
        return done == 0 || copied < 12000;
      });
    } else {
      // The limit holds for this scope only: the large copy's write fails while the small first
      // copy fits.
      const testsupport::FileSizeLimit limit(12000);
      report = p.run();
    }
    // Either way the third track is never copied and no playlist is written, though LIST001 names
    // only the copied TRACK001.MP3.
    EXPECT_EQ(report.exported, 1);
    EXPECT_EQ(report.playlists, 0);
    EXPECT_NE(report.message().find(c.inMessage), std::string::npos) << report.message();
    EXPECT_EQ(keysOf(filesBelow(p.target)), (std::vector<std::string>{"A/B/01 Small.mp3"}))
        << "no temporary or partial file";
  }
}

TEST(ExportTracks, RefusesAFolderOnThePlayerAndABusyDrive) {
  Player p({mp3({"Intro", "Band", "First", "1"})});
  const auto before = playerState(p.d.root());
  ops::ExportRequest inside;
  inside.target = p.d.root() / "MUSIC" / "out";
  EXPECT_EQ(ops::exportTracks(ops::toDriveRef(p.d.drive()), inside).error,
            "the export folder is on the player's drive");
  EXPECT_EQ(playerState(p.d.root()), before);

  std::string why;
  auto writer = ops::WriteSession::open(p.d.drive(), {}, why);
  ASSERT_TRUE(writer) << why;
  ops::ExportRequest request;
  request.target = p.target;
  // A zero wait makes the export give up at once rather than wait for the writer.
  request.wait = std::chrono::milliseconds(0);
  // A writer holds the drive: past its wait the export gives up.
  EXPECT_EQ(ops::exportTracks(ops::toDriveRef(p.d.drive()), request).error, ops::kBusy);
  // A refused export creates no target folder.
  EXPECT_FALSE(fs::exists(p.target));
  writer.reset();
  // Once the session is released, the same request succeeds.
  EXPECT_EQ(ops::exportTracks(ops::toDriveRef(p.d.drive()), request).exported, 1);
}

// A killed export leaves temporaries and some copies; exporting again takes
// up where it stopped, however often, and leaves the user's own files be.
TEST(ExportTracks, ExportingAgainResumesInsteadOfDuplicating) {
  Player p({mp3({"Intro", "Band", "First", "1"}), mp3({"Outro", "Band", "First", "2"})});
  p.d.addPlaylist(1, "Both", {"TRACK001.MP3", "TRACK002.MP3"});
  p.d.writeRootList({1});
  // What a kill during the second copy leaves, beside files of the user's.
  testsupport::writeFile(p.target / "Band/First/01 Intro.mp3", p.d.get("MUSIC/TRACK001.MP3"));
  // Of the three dot-tmp files, only the user's .mine.tmp-Ab12Cd survives a run.
  testsupport::writeFile(p.target / "Band/First/.export.tmp-Ab12Cd", "half a copy");
  testsupport::writeFile(p.target / ".Both.m3u8.tmp-Zz99Yy", "#EXTM3U\n");
  testsupport::writeFile(p.target / "Band/First/.mine.tmp-Ab12Cd", "the user's");
  testsupport::writeFile(p.target / "Mine.m3u8", "#EXTM3U\nBand/First/01 Intro.mp3\n");

  // Runs 1 and 2 must give the same files, so exporting twice adds nothing; run 3 first changes
  // the player's playlist and a copy.
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    if (run == 3) {
      p.d.addPlaylist(1, "Both", {"TRACK002.MP3"});  // the player's list changed since
      // The copy no longer matches the track's bytes, so run 3 leaves it and writes "02 Outro
      // (2).mp3".
      testsupport::writeFile(p.target / "Band/First/02 Outro.mp3", "the user's own edit");
    }
    const ops::ExportReport report = p.run();
    ASSERT_EQ(report.error, "");
    // exported stays 2 in every run, counting copies already in the folder.
    EXPECT_EQ(report.exported, 2);
    EXPECT_EQ(report.playlists, 1);
    const auto files = filesBelow(p.target);
    std::vector<std::string> expected = {"Band/First/.mine.tmp-Ab12Cd", "Band/First/01 Intro.mp3",
                                         "Band/First/02 Outro.mp3", "Both.m3u8", "Mine.m3u8"};
    // Inserted third to keep bytewise order: the space before "(2)" sorts ahead of ".mp3".
    if (run == 3) expected.insert(expected.begin() + 2, "Band/First/02 Outro (2).mp3");
    EXPECT_EQ(keysOf(files), expected);
    const std::string outro = run == 3 ? "Band/First/02 Outro (2).mp3" : "Band/First/02 Outro.mp3";
    const std::string listed =
        run == 3 ? "#EXTINF:0,Band - Outro\n" + outro + "\n"
                 : "#EXTINF:0,Band - Intro\nBand/First/01 Intro.mp3\n#EXTINF:0,Band - Outro\n" +
                       outro + "\n";
    EXPECT_EQ(files.at("Both.m3u8"), "#EXTM3U\n# exported by trackdeck from LIST001.PL\n" + listed)
        << "the list an earlier export wrote is brought up to date in place";
    EXPECT_EQ(files.at("Mine.m3u8"), "#EXTM3U\nBand/First/01 Intro.mp3\n");
  }
}

TEST(ExportTracks, AReadOnlyFolderIsSaidSo) {
  Player p({mp3({"Intro", "Band", "First", "1"})});
  fs::create_directories(p.target);
  // Mounting needs privileges, so the test is skipped where the mount fails.
  if (::mount("tmpfs", p.target.c_str(), "tmpfs", MS_RDONLY, nullptr) != 0)
    GTEST_SKIP() << "cannot mount a read-only tmpfs here: " << std::strerror(errno);
  // Both the read-only folder itself and a new folder to be made inside it must give an error
  // mentioning read-only.
  for (const fs::path& folder : {p.target, p.target / "new"}) {
    ops::ExportRequest request;
    request.target = folder;
    const std::string error = ops::exportTracks(ops::toDriveRef(p.d.drive()), request).error;
    EXPECT_NE(error.find("read-only"), std::string::npos) << folder << ": " << error;
  }
  ::umount2(p.target.c_str(), MNT_DETACH);
}

}  // namespace
