// The track operations under the drive's lock: merging another program's
// changes, refusing what would lose them, and the drives that must not be written.
#include "ops/trackops.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ops/playlistops.h"
#include "ops/writesession.h"
#include "platform/drivetable.h"
#include "tests/metadata/mp3bytes.h"
#include "tests/playlists/playerdrive.h"

namespace {

namespace fs = std::filesystem;

using playlisttest::PlayerDrive;

// A player with TRACK001 and TRACK002 indexed, and MP3 files on the PC.
struct Player {
  PlayerDrive d;
  Player() {
    for (const char* name : {"TRACK001.MP3", "TRACK002.MP3"}) {
      d.put(std::string("MUSIC/") + name, mp3bytes::id3v1(name) + mp3bytes::frames(3));
    }
    d.put("H2.PL", "2\nTRACK001.MP3\nTRACK002.MP3\n");
  }
  std::string pcFile(const std::string& name) const {
    const fs::path path = d.outside() / name;
    testsupport::writeFile(path, mp3bytes::id3v1(name) + mp3bytes::frames(3));
    return path.string();
  }
  ops::Workspace load() const { return ops::loadWorkspace(d.drive(), {false, {}}); }
  void add(ops::Workspace& ws, const std::string& name) const {
    ASSERT_EQ(ops::addFiles(ws, {pcFile(name)}, platform::DriveTable{}).added, 1);
  }
};

TEST(WriteTracks, NewTracksGoAfterWhatAnotherProgramStoredMeanwhile) {
  Player p;
  ops::Workspace window = p.load();
  p.add(window, "mine.mp3");

  ops::Workspace other = p.load();
  p.add(other, "theirs.mp3");
  ASSERT_EQ(ops::writeTracks(other, {}).message(), "");
  ASSERT_EQ(p.d.get("H2.PL"), "3\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\n");

  const tracks::WriteReport report = ops::writeTracks(window, {});
  ASSERT_EQ(report.message(), "");
  EXPECT_EQ(p.d.get("H2.PL"), "4\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\nTRACK004.MP3\n");
  EXPECT_EQ(p.d.get("MUSIC/TRACK004.MP3"), testsupport::readFile(p.d.outside() / "mine.mp3"));
  EXPECT_EQ(
      ops::storedNames(window.tracks),
      (std::vector<std::string>{"TRACK001.MP3", "TRACK002.MP3", "TRACK003.MP3", "TRACK004.MP3"}));
}

TEST(WriteTracks, AnUnwrittenOrderAgainstAChangedDriveIsRefused) {
  Player p;
  ops::Workspace window = p.load();
  window.tracks[1].selected = true;
  ASSERT_TRUE(ops::moveSelected(window, true, true));
  p.d.put("H2.PL", "1\nTRACK002.MP3\n");  // another program removed TRACK001 from the index

  const tracks::WriteReport report = ops::writeTracks(window, {});
  EXPECT_EQ(report.stopReason, ops::kChanged);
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
         fs::remove(d.root() / "H2.PL");
         fs::create_directory(d.root() / "H2.PL");
       },
       "the drive's H2.PL cannot be read"},
      {"another drive at the same place",
       [](PlayerDrive& d) {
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
    const std::vector<std::string> before = [&] {
      std::vector<std::string> names;
      std::error_code ec;
      for (fs::recursive_directory_iterator it(p.d.root(), ec), end; !ec && it != end;
           it.increment(ec))
        names.push_back(it->path().string());
      return names;
    }();
    const tracks::WriteReport report = ops::writeTracks(ws, {});
    EXPECT_EQ(report.stopReason.rfind(c.reason, 0), 0u) << report.stopReason;
    EXPECT_EQ(report.written, 0);
    std::vector<std::string> after;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(p.d.root(), ec), end; !ec && it != end;
         it.increment(ec))
      after.push_back(it->path().string());
    EXPECT_EQ(after, before) << "nothing is written";
  }
}

TEST(WriteTracks, AFolderBecomesAPlayerOnlyWhenAskedTo) {
  PlayerDrive d;
  ops::Workspace ws = ops::loadWorkspace(d.drive());
  const fs::path song = d.outside() / "song.mp3";
  testsupport::writeFile(song, mp3bytes::frames(3));
  ASSERT_EQ(ops::addFiles(ws, {song.string()}, platform::DriveTable{}).added, 1);

  EXPECT_EQ(ops::writeTracks(ws, {}).stopReason, ops::kNoLayout);
  EXPECT_TRUE(fs::is_empty(d.root()));
  EXPECT_EQ(ops::writeTracks(ws, {}, {}, true).message(), "");
  EXPECT_EQ(d.get("H2.PL"), "1\nTRACK001.MP3\n");
}

TEST(AddFiles, ARecordingAlreadyThereIsLeftOutUnlessAsked) {
  Player p;
  const fs::path song = p.d.outside() / "song.mp3";
  testsupport::writeFile(song, mp3bytes::frames(50) + mp3bytes::id3v1("Song", "Album"));
  ops::Workspace ws = p.load();
  ASSERT_EQ(ops::addFiles(ws, {song.string()}, platform::DriveTable{}).added, 1);
  ASSERT_EQ(ops::writeTracks(ws, {}).message(), "");

  // A command's load reads names only; the stored track's tags are read to compare.
  ops::Workspace again = p.load();
  const std::vector<std::string> twice = {song.string(), song.string()};
  const ops::AddReport left = ops::addFiles(again, twice, platform::DriveTable{});
  EXPECT_EQ(left.added, 0);
  EXPECT_EQ(left.alreadyThere, 2);
  EXPECT_EQ(left.message(), "2 files were already in the list and were not added again.\n");

  const ops::AddReport copied = ops::addFiles(again, twice, platform::DriveTable{}, {{}, true});
  EXPECT_EQ(copied.added, 2);
  EXPECT_EQ(copied.message(), "");
}

TEST(KillTracks, NamesLeaveEveryPlaylistAndTheIndexBeforeTheFilesGo) {
  Player p;
  p.d.put("INFO/TRACK001.MP3", std::string(1024, '\0'));
  p.d.addPlaylist(1, "Mix", {"TRACK001.MP3", "TRACK002.MP3", "track001.mp3"});
  p.d.addPlaylist(2, "Unlisted", {"TRACK001.MP3"});
  p.d.writeRootList({1});
  ops::Workspace ws = p.load();
  ops::selectPlaylist(ws, 0);
  ws.tracks[0].selected = true;

  const ops::KillReport report = ops::killSelected(ws, true);
  ASSERT_EQ(report.message(), "");
  EXPECT_EQ(report.removed, 1);
  EXPECT_EQ(p.d.get("H2.PL"), "1\nTRACK002.MP3\n");
  EXPECT_EQ(p.d.get("PLAYLIST/LIST001.PL"), "1\nTRACK002.MP3\n");
  EXPECT_EQ(p.d.get("PLAYLIST/LIST002.PL"), "0\n");
  EXPECT_FALSE(p.d.has("MUSIC/TRACK001.MP3"));
  EXPECT_FALSE(p.d.has("INFO/TRACK001.MP3"));
  ASSERT_EQ(ws.view.size(), 1u) << "the shown playlist forgets the track too";
  EXPECT_EQ(ws.view[0].caption, "TRACK002.MP3");
  EXPECT_FALSE(ops::hasUnwrittenChanges(ws));
}

}  // namespace
