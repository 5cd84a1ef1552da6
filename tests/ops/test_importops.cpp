// Playlist import: what the new playlist names, what is copied, and the refusals that write
// nothing.
#include "ops/importops.h"
#include "ops/workspacestate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/drivetable.h"
#include "tests/convert/audiofixtures.h"
#include "tests/metadata/mp3bytes.h"
#include "tests/playlists/playerdrive.h"
#include "tests/support/clirun.h"
#include "tests/support/opssettings.h"

namespace {

namespace fs = std::filesystem;

using playlisttest::PlayerDrive;

// A player holding the recording "Stored", and a folder of the PC beside it.
struct Player {
  PlayerDrive d;
  // The PC folder comes from d.outside(), not d.root(), and files() walks only d.root(), so
  // sources and lists written here stay out of the drive snapshots.
  fs::path pc = d.outside() / "pc";

  Player() {
    fs::create_directories(pc);
    // Each Player starts with stored.mp3 added and written, so TRACK001 holds the "Stored"
    // recording and any track an import writes is numbered from TRACK002.
    ops::Workspace ws = load();
    const std::vector<std::string> stored = {song("stored.mp3", "Stored")};
    EXPECT_EQ(ops::addFiles(ws, stored).added, 1);
    EXPECT_EQ(ops::writeTracks(ws, testsupport::makingLayout()).message(), "");
  }
  // Audio and tag both come from the title, so equal titles make equal recordings; the first
  // test's again.mp3 matches TRACK001 this way.
  std::string song(const std::string& file, const std::string& title) const {
    // One title, one recording.
    testsupport::writeFile(pc / file,
                           mp3bytes::recording(50, title) + mp3bytes::id3v1(title, "Album"));
    return (pc / file).string();
  }
  fs::path list(const std::string& file, const std::vector<std::string>& lines) const {
    // Lines go in verbatim after the header; the first test shows a relative entry such as
    // "gone.mp3" resolved against the list's own folder.
    std::string bytes = "#EXTM3U\n";
    for (const std::string& line : lines) bytes += line + "\n";
    testsupport::writeFile(pc / file, bytes);
    return pc / file;
  }
  ops::Workspace load() const { return ops::loadWorkspace(d.drive(), {false, {}}); }
  ops::ImportReport import(const fs::path& list, const std::string& name = {},
                           const ops::WriteProgress& progress = {}) const {
    ops::Workspace ws = load();
    return ops::importPlaylist(ws, list, testsupport::importing(name, progress));
  }
  // Every file of the drive with its bytes.
  std::map<std::string, std::string> files() const {
    // Keyed by path, so two snapshots compare equal whatever order the walk takes; directories
    // alone are not recorded.
    std::map<std::string, std::string> all;
    for (const auto& entry : fs::recursive_directory_iterator(d.root())) {
      if (entry.is_regular_file()) all[entry.path().string()] = testsupport::readFile(entry);
    }
    return all;
  }
};

TEST(ImportPlaylist, StoredTracksAreReusedAndTheListOrderKept) {
  Player p;
  const std::string fresh = p.song("fresh.mp3", "Fresh");
  const std::string again = p.song("again.mp3", "Stored");  // the recording the player holds
  const fs::path list =
      p.list("Road trip.m3u8", {"fresh.mp3", "again.mp3", "gone.mp3", "fresh.mp3"});

  // Four lines: fresh.mp3 is copied once as TRACK002, again.mp3 is the recording TRACK001 holds
  // and is reused, gone.mp3 is dropped, and the repeated fresh.mp3 points at the same TRACK002;
  // hence written 1, reused 1, entries 3.
  const ops::ImportReport report = p.import(list);
  EXPECT_TRUE(report.created) << report.message();
  EXPECT_EQ(report.playlist, 1);
  EXPECT_EQ(report.name, "Road trip");
  EXPECT_EQ(report.written, 1);
  EXPECT_EQ(report.reused, 1);
  EXPECT_EQ(report.entries, 3);
  // The index lists the two tracks in drive order, while the playlist keeps the list's order and
  // its repeat.
  EXPECT_EQ(p.d.get("H2.PL"), "2\nTRACK001.MP3\nTRACK002.MP3\n");
  EXPECT_EQ(p.d.get("MUSIC/TRACK002.MP3"), testsupport::readFile(fresh));
  EXPECT_EQ(p.d.get("ROOT.PL"), "1,1\n\\LIST001.PL\n");
  EXPECT_EQ(p.d.get("PLAYLIST/LIST001.PL"), "3\nTRACK002.MP3\nTRACK001.MP3\nTRACK002.MP3\n");
  // Entries that name no file are reported as full paths yet do not stop the playlist being made.
  EXPECT_EQ(report.message(),
            "These entries of the list are not on this computer and were left out:\n  " +
                (p.pc / "gone.mp3").string() + "\n");
}

TEST(ImportPlaylist, IdenticallyTaggedRipsEachGetTheirOwnEntry) {
  Player p;
  // Three rips tagged alike; the second is on the player already, under other tags.
  std::vector<std::string> rips;
  for (const char* rip : {"rip1", "rip2", "rip3"}) {
    rips.push_back((p.pc / rip / "01.mp3").string());
    testsupport::writeFile(rips.back(),
                           mp3bytes::recording(50, rip) + mp3bytes::id3v1("Track 01", "Unknown"));
  }
  {
    const std::string retagged = (p.pc / "rip2 retagged.mp3").string();
    testsupport::writeFile(retagged,
                           mp3bytes::recording(50, "rip2") + mp3bytes::id3v1("Two", "Known"));
    ops::Workspace ws = p.load();
    ASSERT_EQ(ops::addFiles(ws, {retagged}).added, 1);
    ASSERT_EQ(ops::writeTracks(ws, {}).message(), "");  // TRACK002
  }
  const fs::path list =
      p.list("rips.m3u", {"rip3/01.mp3", "rip1/01.mp3", "rip2/01.mp3", "rip3/01.mp3"});
  // Matching goes by audio, not tags: rip3 and rip1 are new and become TRACK003 and TRACK004 in
  // list order, rip2 finds the retagged TRACK002, and the second rip3 reuses TRACK003, giving
  // written 2 and reused 1.
  const ops::ImportReport report = p.import(list);
  ASSERT_TRUE(report.created) << report.message();
  EXPECT_EQ(report.written, 2);
  EXPECT_EQ(report.reused, 1);
  ASSERT_EQ(p.d.get("PLAYLIST/LIST001.PL"),
            "4\nTRACK003.MP3\nTRACK004.MP3\nTRACK002.MP3\nTRACK003.MP3\n");
  // Each entry plays its own rip.
  EXPECT_EQ(p.d.get("MUSIC/TRACK003.MP3"), testsupport::readFile(rips[2]));
  EXPECT_EQ(p.d.get("MUSIC/TRACK004.MP3"), testsupport::readFile(rips[0]));
}

TEST(ImportPlaylist, RefusalsWriteNothing) {
  // Each case has a label, an optional setUp, an optional name to import under, and the text the
  // error must start with.
  struct Case {
    const char* what;
    std::function<void(const Player&)> setUp;
    std::string name;
    std::string error;
  };
  const Case cases[] = {
      {"a full catalogue",
       [](const Player& p) {
         std::vector<int> numbers;
         for (int n = 1; n <= 16; ++n) {
           p.d.addPlaylist(n, "List " + std::to_string(n));
           numbers.push_back(n);
         }
         p.d.writeRootList(numbers);
       },
       {},
       "the drive holds 16 playlists already"},
      {"a name the label cannot hold",
       {},
       "Caf\xC3\xA9 \xE2\x99\xAB",
       "the playlist name cannot be stored as given: "},
      {"no entry on this computer",
       [](const Player& p) {
         p.list("mix.m3u8", {"gone.mp3", "http://radio.invalid/a.mp3"});
       },
       {},
       "none of the list's entries is a file on this computer"},
      {"no entry a track",
       [](const Player& p) {
         testsupport::writeFile(p.pc / "notes.txt", "no audio here");
         p.list("mix.m3u8", {"notes.txt"});
       },
       {},
       "none of the list's files is a track"},
  };
  // A fresh Player per case keeps cases apart; mix.m3u8 first lists fresh.mp3, and two setUps
  // overwrite it. The snapshot is taken after setUp, so what setUp put on the drive is the
  // baseline the refusal must leave.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player p;
    p.song("fresh.mp3", "Fresh");
    p.list("mix.m3u8", {"fresh.mp3"});
    if (c.setUp) c.setUp(p);
    const auto before = p.files();

    const ops::ImportReport report = p.import(p.pc / "mix.m3u8", c.name);
    EXPECT_FALSE(report.created);
    // rfind at position 0 checks only that the error starts with the expected text; the name case
    // ends in ": " and leaves what follows unchecked.
    EXPECT_EQ(report.error.rfind(c.error, 0), 0u) << report.error;
    EXPECT_NE(report.message().find("No playlist was made: " + c.error), std::string::npos);
    EXPECT_EQ(p.files(), before);
  }
}

TEST(ImportPlaylist, AWriteCutShortMakesNoPlaylistAndTheNextImportFinishesIt) {
  Player p;
  p.song("one.mp3", "One");
  p.song("two.mp3", "Two");
  const fs::path list = p.list("mix.m3u", {"one.mp3", "two.mp3"});

  const ops::ImportReport cut =
      p.import(list, {}, [](int, int, std::int64_t, std::int64_t) { return false; });
  EXPECT_FALSE(cut.created);
  EXPECT_TRUE(cut.cancelled);
  EXPECT_FALSE(p.d.has("ROOT.PL"));
  EXPECT_LT(cut.written, 2);

  // Tracks the cut run did write are found and reused, so the two runs together write each track
  // once and the playlist still points at TRACK002 and TRACK003.
  const ops::ImportReport rest = p.import(list);
  EXPECT_TRUE(rest.created) << rest.message();
  EXPECT_EQ(rest.written + cut.written, 2);
  EXPECT_EQ(rest.reused, cut.written);
  EXPECT_EQ(p.d.get("PLAYLIST/LIST001.PL"), "2\nTRACK002.MP3\nTRACK003.MP3\n");
}

// Minutes of converting, or a source that reads slowly, must not keep other writers out.
TEST(ImportPlaylist, SourcesAreConvertedBeforeTheDriveIsLocked) {
  const Player p;
  const fs::path wav = p.pc / "tone.wav";
  fs::copy_file(convertfixtures::fixture("tone_pcm_s44.wav"), wav);
  ops::Workspace ws = p.load();
  int steps = 0;
  bool lockFree = true;
  ops::ImportOptions options;
  options.converting = [&](const ops::ConvertStep&) {
    ++steps;
    // Checked at every conversion step, and returning true lets conversion go on; since lockFree
    // starts true, steps > 0 below proves the lock was actually looked at.
    lockFree = lockFree && testsupport::driveLockFree(p.d.root());
    return true;
  };
  const ops::ImportReport report =
      ops::importPlaylist(ws, p.list("tone.m3u8", {wav.string()}), options);
  EXPECT_TRUE(report.created) << report.message();
  EXPECT_EQ(report.written, 1);
  EXPECT_GT(steps, 0);
  EXPECT_TRUE(lockFree);
}

}  // namespace
