// The track operations under the drive's lock: merging another program's
// changes, refusing what would lose them, and the drives that must not be written.
#include "ops/trackops.h"
#include "ops/workspacestate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ops/playlistops.h"
#include "ops/writesession.h"
#include "platform/drivetable.h"
#include "tests/metadata/mp3bytes.h"
#include "tests/playlists/playerdrive.h"
#include "tests/support/opssettings.h"

namespace {

namespace fs = std::filesystem;

using playlisttest::PlayerDrive;

// A player with TRACK001 and TRACK002 indexed, and MP3 files on the PC.
struct Player {
  PlayerDrive d;
  // Each Player is a fresh drive holding two stored tracks and an index that lists them, so every
  // test starts from the same state and the next track written is numbered 3.
  Player() {
    for (const char* name : {"TRACK001.MP3", "TRACK002.MP3"}) {
      // Each stored file is an ID3v1 tag followed by a recording, both built from the file's own
      // name, so the two stored tracks never share bytes.
      d.put(std::string("MUSIC/") + name, mp3bytes::id3v1(name) + mp3bytes::recording(3, name));
    }
    // The index's first line is the count of the names that follow, here 2.
    d.put("H2.PL", "2\nTRACK001.MP3\nTRACK002.MP3\n");
  }
  // The file is written outside the drive root and rewritten on each call, so two calls with one
  // name give identical bytes.
  std::string pcFile(const std::string& name) const {
    const fs::path path = d.outside() / name;
    testsupport::writeFile(path, mp3bytes::id3v1(name) + mp3bytes::recording(3, name));
    return path.string();
  }
  // Each call reads the drive afresh, so two Workspaces loaded from one Player act as two programs
  // with separate views of the same drive.
  ops::Workspace load() const { return ops::loadWorkspace(d.drive(), {false, {}}); }
  void add(ops::Workspace& ws, const std::string& name) const {
    // A failing ASSERT in a helper returns only from the helper, so the calling test still runs on
    // after it.
    ASSERT_EQ(ops::addFiles(ws, {pcFile(name)}).added, 1);
  }
};

// Both workspaces are loaded while the index holds two names; the other writes first and takes
// TRACK003, so the window's write must append after it as TRACK004 instead of reusing 003.
TEST(WriteTracks, NewTracksGoAfterWhatAnotherProgramStoredMeanwhile) {
  Player p;
  ops::Workspace window = p.load();
  p.add(window, "mine.mp3");

  ops::Workspace other = p.load();
  p.add(other, "theirs.mp3");
  // An empty message is how every test here checks that a write succeeded.
  ASSERT_EQ(ops::writeTracks(other, {}).message(), "");
  ASSERT_EQ(p.d.get("H2.PL"), "3\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\n");

  // The window still sees the two-name index it loaded; the expected result below is 2 old names,
  // plus theirs, plus mine, giving the count 4.
  const ops::TrackWriteReport report = ops::writeTracks(window, {});
  ASSERT_EQ(report.message(), "");
  EXPECT_EQ(p.d.get("H2.PL"), "4\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\nTRACK004.MP3\n");
  // The window's file lands in TRACK004, so the other program's TRACK003 keeps its own bytes.
  EXPECT_EQ(p.d.get("MUSIC/TRACK004.MP3"), testsupport::readFile(p.d.outside() / "mine.mp3"));
  // After the write, the window's track list also holds the track the other program stored.
  EXPECT_EQ(
      ops::storedNames(window.tracks),
      (std::vector<std::string>{"TRACK001.MP3", "TRACK002.MP3", "TRACK003.MP3", "TRACK004.MP3"}));
}

// A reorder is kept only in the workspace until written; once another program has changed the
// index, writing it is refused and the other program's index stays as it wrote it.
TEST(WriteTracks, AnUnwrittenOrderAgainstAChangedDriveIsRefused) {
  Player p;
  ops::Workspace window = p.load();
  // With row 1 (TRACK002) selected, moving it up puts it above TRACK001; the assert checks that
  // something moved.
  window.tracks[1].selected = true;
  ASSERT_TRUE(ops::moveRows(window, ops::List::Tracks, ops::Direction::Up));
  p.d.put("H2.PL", "1\nTRACK002.MP3\n");  // another program removed TRACK001 from the index

  const ops::TrackWriteReport report = ops::writeTracks(window, {});
  EXPECT_EQ(report.error, ops::kChanged);
  EXPECT_EQ(p.d.get("H2.PL"), "1\nTRACK002.MP3\n");
}

TEST(WriteTracks, DrivesThatMustNotBeWritten) {
  struct Case {
    const char* what;
    std::function<void(PlayerDrive&)> spoil;  // after the load
    std::string reason;                       // the start of the refusal
  };
  const Case cases[] = {
      {"an index that cannot be read",
       [](PlayerDrive& d) {
         // Replacing H2.PL with a folder of the same name leaves the name in place but unreadable
         // as a file.
         fs::remove(d.root() / "H2.PL");
         fs::create_directory(d.root() / "H2.PL");
       },
       "the drive's H2.PL cannot be read"},
      {"another drive at the same place",
       [](PlayerDrive& d) {
         // The loaded root is moved aside and a fresh folder with MUSIC takes its place, so a
         // drive is still found at the same path.
         fs::rename(d.root(), d.outside() / "pulled");
         fs::create_directories(d.root() / "MUSIC");
       },
       ops::kOtherDrive},
      {"a drive that is gone", [](PlayerDrive& d) { fs::remove_all(d.root()); }, ops::kGone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player p;
    ops::Workspace ws = p.load();
    p.add(ws, "new.mp3");
    c.spoil(p.d);
    // The listing is taken after the drive is spoiled and before the write, so comparing it with
    // the one after shows what writeTracks changed; the error_code forms keep a missing root from
    // throwing and give an empty list.
    const std::vector<std::string> before = [&] {
      std::vector<std::string> names;
      std::error_code ec;
      for (fs::recursive_directory_iterator it(p.d.root(), ec), end; !ec && it != end;
           it.increment(ec))
        names.push_back(it->path().string());
      return names;
    }();
    const ops::TrackWriteReport report = ops::writeTracks(ws, {});
    // rfind with position 0 tests only for a prefix, so a refusal may add detail after the reason.
    EXPECT_EQ(report.error.rfind(c.reason, 0), 0u) << report.error;
    EXPECT_EQ(report.written, 0);
    std::vector<std::string> after;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(p.d.root(), ec), end; !ec && it != end;
         it.increment(ec))
      after.push_back(it->path().string());
    EXPECT_EQ(after, before) << "nothing is written";
  }
}

// An empty folder has no player layout: without the layout option the write is refused and writes
// nothing; with it, the write creates the index holding the one track.
TEST(WriteTracks, AFolderBecomesAPlayerOnlyWhenAskedTo) {
  PlayerDrive d;
  ops::Workspace ws = ops::loadWorkspace(d.drive());
  const fs::path song = d.outside() / "song.mp3";
  // The song has frames only and no tags.
  testsupport::writeFile(song, mp3bytes::frames(3));
  ASSERT_EQ(ops::addFiles(ws, {song.string()}).added, 1);

  EXPECT_EQ(ops::writeTracks(ws, {}).error, ops::kNoLayout);
  EXPECT_TRUE(fs::is_empty(d.root()));
  EXPECT_EQ(ops::writeTracks(ws, testsupport::makingLayout()).message(), "");
  EXPECT_EQ(d.get("H2.PL"), "1\nTRACK001.MP3\n");
}

// The first write stores the song as TRACK003 after the fixture's two tracks; a later load that
// adds the same file again matches it against that stored track.
TEST(AddFiles, ARecordingAlreadyThereIsLeftOutUnlessAsked) {
  Player p;
  const fs::path song = p.d.outside() / "song.mp3";
  testsupport::writeFile(song, mp3bytes::frames(50) + mp3bytes::id3v1("Song", "Album"));
  ops::Workspace ws = p.load();
  ASSERT_EQ(ops::addFiles(ws, {song.string()}).added, 1);
  ASSERT_EQ(ops::writeTracks(ws, {}).message(), "");

  // A command's load reads names only; the stored track's tags are read to compare.
  ops::Workspace again = p.load();
  // The same path is given twice, and each copy is reported on its own line of the message.
  const std::vector<std::string> twice = {song.string(), song.string()};
  const ops::AddReport left = ops::addFiles(again, twice);
  EXPECT_EQ(left.added, 0);
  EXPECT_EQ(left.alreadyThere, 2);
  const std::string line = "left out, already on the player as TRACK003.MP3: " + song.string();
  EXPECT_EQ(left.message(), line + "\n" + line + "\n");

  // With the copying option both copies are added, and nothing is reported as left out.
  const ops::AddReport copied = ops::addFiles(again, twice, testsupport::copyingDuplicates());
  EXPECT_EQ(copied.added, 2);
  EXPECT_EQ(copied.message(), "");
}

// The tags rippers write when they know nothing of the disc.
std::string generic(const char* title) {
  // An ID3v2.3 tag with the title, artist and album frames, and no recording.
  return mp3bytes::id3v2(3, mp3bytes::frameV3("TIT2", mp3bytes::text(title)) +
                                mp3bytes::frameV3("TPE1", mp3bytes::text("Unknown Artist")) +
                                mp3bytes::frameV3("TALB", mp3bytes::text("Unknown Album")));
}

// Five files share a length and the rips also share their tags, yet each recording is built from a
// different seed, so none is a duplicate of another.
TEST(AddFiles, DifferentRecordingsUnderTheSameTagsAllReachThePlayer) {
  Player p;
  std::vector<std::string> files;
  // Three rips tagged alike, and two untagged 01.mp3 from two album folders;
  // all of the same length.
  for (const char* rip : {"rip1", "rip2", "rip3"}) {
    files.push_back((p.d.outside() / rip / "Track 01.mp3").string());
    testsupport::writeFile(files.back(), generic("Track 01") + mp3bytes::recording(40, rip));
  }
  for (const char* album : {"Album A", "Album B"}) {
    files.push_back((p.d.outside() / album / "01.mp3").string());
    // The two files are untagged and share the name 01.mp3, differing only in folder and audio.
    testsupport::writeFile(files.back(), mp3bytes::recording(40, album));
  }
  ops::Workspace ws = p.load();
  const ops::AddReport added = ops::addFiles(ws, files);
  EXPECT_EQ(added.added, 5);
  EXPECT_EQ(added.message(), "");
  ASSERT_EQ(ops::writeTracks(ws, {}).message(), "");
  // File i is expected as TRACK00(i+3): for five files that is TRACK003 to TRACK007, written in
  // the order given.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string track = "MUSIC/TRACK00" + std::to_string(i + 3) + ".MP3";
    EXPECT_EQ(p.d.get(track), testsupport::readFile(files[i])) << files[i];
  }
}

TEST(AddFiles, TheSameAudioUnderOtherTagsIsLeftOutAndNamed) {
  Player p;
  const fs::path stored = p.d.outside() / "stored.mp3";
  testsupport::writeFile(stored, generic("Song") + mp3bytes::recording(40, "song"));
  ops::Workspace ws = p.load();
  ASSERT_EQ(ops::addFiles(ws, {stored.string()}).added, 1);
  ASSERT_EQ(ops::writeTracks(ws, {}).message(), "");

  // Re-tagged (a picture's worth of tag, a LAME header frame, an ID3v1 block),
  // and a new recording added twice.
  const fs::path retagged = p.d.outside() / "retagged.mp3";
  // The padding of 5000 zero bytes, the Xing frame and the trailing ID3v1 block all surround the
  // same recording(40, "song"), so only the audio matches the stored track.
  const std::string bigTag = mp3bytes::id3v2(
      3, mp3bytes::frameV3("TIT2", mp3bytes::text("Song (Remastered)")) + std::string(5000, '\0'));
  testsupport::writeFile(retagged, bigTag + mp3bytes::xingFrame(40, 16680, "LAME3.100") +
                                       mp3bytes::recording(40, "song") +
                                       mp3bytes::id3v1("Song", "Best of"));
  const fs::path fresh = p.d.outside() / "fresh.mp3";
  testsupport::writeFile(fresh, generic("Song") + mp3bytes::recording(40, "fresh"));
  ops::Workspace again = p.load();
  const ops::AddReport added =
      ops::addFiles(again, {retagged.string(), fresh.string(), fresh.string()});
  // The retagged file matches TRACK003 on the player, and the second fresh.mp3 matches the first
  // one already in the list; alreadyThere counts both kinds, giving 2.
  EXPECT_EQ(added.added, 1);
  EXPECT_EQ(added.alreadyThere, 2);
  EXPECT_EQ(added.leftOut(),
            (std::vector<std::string>{
                "left out, already on the player as TRACK003.MP3: " + retagged.string(),
                "left out, already in the list: " + fresh.string()}));
  // outcomes follow the order of the files given, and onPlayer marks a match on the drive rather
  // than in the list.
  EXPECT_EQ(added.outcomes[0].match, "TRACK003.MP3");
  EXPECT_TRUE(added.outcomes[0].onPlayer);

  const ops::AddReport copied =
      ops::addFiles(again, {retagged.string()}, testsupport::copyingDuplicates());
  EXPECT_EQ(copied.added, 1) << "--copy-duplicates";
}

// Removing TRACK001 clears its name from the index and from every playlist file, then deletes its
// music and INFO files, and the shown playlist is updated too.
TEST(KillTracks, NamesLeaveEveryPlaylistAndTheIndexBeforeTheFilesGo) {
  Player p;
  p.d.put("INFO/TRACK001.MP3", std::string(1024, '\0'));
  // Mix holds TRACK001 twice, the second time in lower case; the test expects both entries to go.
  p.d.addPlaylist(1, "Mix", {"TRACK001.MP3", "TRACK002.MP3", "track001.mp3"});
  // Playlist 2 is left out of the root list yet is still cleaned.
  p.d.addPlaylist(2, "Unlisted", {"TRACK001.MP3"});
  p.d.writeRootList({1});
  ops::Workspace ws = p.load();
  // Showing playlist 0 (Mix) does not change ws.tracks, whose row 0 is TRACK001 from the index.
  ops::showPlaylist(ws, 0);
  ws.tracks[0].selected = true;

  const ops::KillReport report = ops::killRows(ws, ops::List::Tracks);
  ASSERT_EQ(report.message(), "");
  EXPECT_EQ(report.removed, 1);
  EXPECT_EQ(p.d.get("H2.PL"), "1\nTRACK002.MP3\n");
  EXPECT_EQ(p.d.get("PLAYLIST/LIST001.PL"), "1\nTRACK002.MP3\n");
  // An emptied playlist keeps its file with a count of 0.
  EXPECT_EQ(p.d.get("PLAYLIST/LIST002.PL"), "0\n");
  EXPECT_FALSE(p.d.has("MUSIC/TRACK001.MP3"));
  EXPECT_FALSE(p.d.has("INFO/TRACK001.MP3"));
  ASSERT_EQ(ws.view.size(), 1u) << "the shown playlist forgets the track too";
  EXPECT_EQ(ws.view[0].caption, "TRACK002.MP3");
  // The kill is written to the drive at once, so nothing is left unwritten.
  EXPECT_FALSE(ops::hasUnwrittenChanges(ws));
}

}  // namespace
