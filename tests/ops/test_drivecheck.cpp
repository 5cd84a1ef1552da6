// The drive check on damaged player drives: what it finds, what a repair
// leaves, and that a check alone changes nothing.
#include "ops/drivecheck.h"
#include "ops/workspacestate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "device/labelfile.h"
#include "ops/deleteintent.h"
#include "tests/metadata/mp3bytes.h"
#include "tests/playlists/playerdrive.h"
#include "tracks/trackwriter.h"

namespace {

namespace fs = std::filesystem;

using Kind = ops::CheckFinding::Kind;
using playlisttest::PlayerDrive;

// Four MPEG frames stand for a complete track: cases add them as sound tracks, and after every
// repair TRACK001.MP3 must still hold exactly these bytes.
const std::string kAudio = mp3bytes::frames(4);
// Expected contents that are no bytes: the file is gone, or is some rendered label.
const std::string kAbsent = "<absent>";
// contentsOf turns any 1024-byte file under INFO/ into this marker, so an expectation only asks
// that a label of that size is there, whatever bytes the encoder wrote.
const std::string kLabel = "<a 1024-byte label>";

// Builds ROOT.PL text for playlists first to last: a header with the count twice, then one
// backslash-led line per playlist file. For example, rootList(1, 16) gives "16,16" and sixteen
// lines, the longest list any repair here is expected to keep.
std::string rootList(int first, int last) {
  const std::string n = std::to_string(last - first + 1);
  std::string bytes = n + "," + n + "\n";
  for (int i = first; i <= last; ++i) bytes += "\\" + playlisttest::listFile(i) + ".PL\n";
  return bytes;
}

// A track label whose figures say the file holds at least bytes.
std::string labelSaying(int bytes) {
  // Only the file size differs between callers; every label gets the same duration and no further
  // items.
  device::SubItems sub;
  sub[device::kFileSize] = std::to_string(bytes);
  sub[device::kDuration] = "10";
  return device::encodeTrackLabel(sub, {});
}

// One track, indexed and labelled, in one playlist the root list names.
void makeHealthy(const PlayerDrive& d) {
  // The baseline every case starts from, which a Look check must pass with no findings; the index
  // is a count line followed by one name per line.
  d.put("MUSIC/TRACK001.MP3", kAudio);
  d.put("INFO/TRACK001.MP3", std::string(1024, '\0'));
  d.put("H2.PL", "1\nTRACK001.MP3\n");
  d.addPlaylist(1, "one", {"TRACK001.MP3"});
  d.writeRootList({1});
}

// Each added playlist names the one healthy track, so a case built on them finds only what its
// root list does wrong.
void addPlaylists(const PlayerDrive& d, int first, int last) {
  for (int i = first; i <= last; ++i) d.addPlaylist(i, "list", {"TRACK001.MP3"});
}

// Findings collapse to their kinds, so a case states which kinds appear, not how many of each or
// in what order.
std::set<Kind> kindsOf(const ops::CheckReport& report) {
  std::set<Kind> kinds;
  for (const ops::CheckFinding& finding : report.findings) kinds.insert(finding.kind);
  return kinds;
}

// Absent files read as kAbsent and 1024-byte files under INFO/ as kLabel; any other file, even a
// 1024-byte one elsewhere, compares by its raw bytes.
std::string contentsOf(const PlayerDrive& d, const std::string& relative) {
  if (!d.has(relative)) return kAbsent;
  const std::string bytes = d.get(relative);
  return bytes.size() == 1024 && relative.starts_with("INFO/") ? kLabel : bytes;
}

// Every entry under the drive's root with its bytes and modification time.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  // Each value joins the modification stamp to the bytes, or to "<dir>" for a folder, so comparing
  // two snapshots catches changed time stamps as well as changed contents.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string stamp =
        std::to_string(fs::last_write_time(entry.path()).time_since_epoch().count());
    entries[fs::relative(entry.path(), root).string()] =
        stamp + ":" + (entry.is_regular_file() ? testsupport::readFile(entry.path()) : "<dir>");
  }
  return entries;
}

// found is what both the Look and the Repair pass report, repairable is what consistent() gives
// after the repair, after pairs paths with their expected contents, and left is what a later Look
// still finds.
struct DamageCase {
  const char* name;
  std::function<void(const PlayerDrive&)> damage;
  std::set<Kind> found;
  bool repairable;
  std::vector<std::pair<std::string, std::string>> after;  // relative path, contents
  std::set<Kind> left = {};  // what a check after the repair still finds
};

TEST(CheckDrive, FindsEachDamageAndRepairsIt) {
  const ops::LabelSettings labels;
  {
    PlayerDrive healthy;
    makeHealthy(healthy);
    const ops::CheckReport report =
        ops::checkDrive(ops::toDriveRef(healthy.drive()), ops::CheckMode::Look, labels);
    // With the baseline clean, every finding in a case below comes from that case's damage alone.
    EXPECT_TRUE(report.findings.empty() && report.consistent()) << report.error;
  }
  const std::vector<DamageCase> cases = {
      {"complete tracks no index names, adopted in name order with labels",
       [](const PlayerDrive& d) {
         // Added out of order and in mixed case; the expected index reads TRACK001, track002,
         // TRACK003, so adoption sorts without regard to case and keeps each spelling.
         d.put("MUSIC/TRACK003.MP3", kAudio);
         d.put("MUSIC/track002.mp3", kAudio);
       },
       {Kind::UnindexedTrack},
       true,
       {{"H2.PL", "3\nTRACK001.MP3\ntrack002.mp3\nTRACK003.MP3\n"},
        {"INFO/track002.mp3", kLabel},
        {"INFO/TRACK003.MP3", kLabel}}},
      {"zero-length track, deleted with its label",
       [](const PlayerDrive& d) {
         // The empty track is not in the index, so it is reported as IncompleteTrack and the index
         // keeps its one entry; compare the indexed empty track further down, reported as
         // ShortTrack.
         d.put("MUSIC/TRACK002.MP3", "");
         d.put("INFO/TRACK002.MP3", std::string(1024, '\0'));
       },
       {Kind::IncompleteTrack},
       true,
       {{"MUSIC/TRACK002.MP3", kAbsent},
        {"INFO/TRACK002.MP3", kAbsent},
        {"H2.PL", "1\nTRACK001.MP3\n"}}},
      {"track without an MPEG frame leaves the playlist naming it before it goes",
       [](const PlayerDrive& d) {
         // Rewriting playlist 1 puts the frameless track first; after the repair the playlist
         // holds only TRACK001.MP3, its count down to 1.
         d.put("MUSIC/TRACK002.MP3", "no audio in here");
         d.addPlaylist(1, "one", {"TRACK002.MP3", "TRACK001.MP3"});
       },
       {Kind::IncompleteTrack},
       true,
       {{"MUSIC/TRACK002.MP3", kAbsent}, {"PLAYLIST/LIST001.PL", "1\nTRACK001.MP3\n"}}},
      {"index names a missing track and a name that is no file",
       [](const PlayerDrive& d) { d.put("H2.PL", "3\nTRACK009.MP3\nTRACK001.MP3\n..\\H2.PL\n"); },
       {Kind::MissingTrack},
       true,
       {{"H2.PL", "1\nTRACK001.MP3\n"}}},
      {"playlist names a missing track",
       [](const PlayerDrive& d) {
         // The repair drops the TRACK009.MP3 line and lowers the count from 2 to 1.
         d.addPlaylist(1, "one", {"TRACK001.MP3", "TRACK009.MP3"});
       },
       {Kind::MissingEntry},
       true,
       {{"PLAYLIST/LIST001.PL", "1\nTRACK001.MP3\n"}}},
      {"indexed track without its label",
       [](const PlayerDrive& d) { fs::remove(d.root() / "INFO/TRACK001.MP3"); },
       {Kind::MissingLabel},
       true,
       {{"INFO/TRACK001.MP3", kLabel}}},
      {"temporary files of an interrupted write",
       [](const PlayerDrive& d) {
         // Temporary names, one in MUSIC and one at the root: a dot, the target's name and a tmp-
         // suffix.
         d.put("MUSIC/.TRACK002.MP3.tmp-Ab12Cd", kAudio);
         d.put(".H2.PL.tmp-x1y2z3", "2\n");
       },
       {Kind::TemporaryFile},
       true,
       {{"MUSIC/.TRACK002.MP3.tmp-Ab12Cd", kAbsent}, {".H2.PL.tmp-x1y2z3", kAbsent}}},
      {"playlist the root list does not name, listed once its entries are all there",
       [](const PlayerDrive& d) {
         // One file gives two findings: the repair drops the missing TRACK009.MP3 entry and lists
         // LIST002, so the root list becomes rootList(1, 2).
         d.addPlaylist(2, "two", {"TRACK009.MP3", "TRACK001.MP3"});
       },
       {Kind::UnlistedPlaylist, Kind::MissingEntry},
       true,
       {{"ROOT.PL", rootList(1, 2)}, {"PLAYLIST/LIST002.PL", "1\nTRACK001.MP3\n"}}},
      {"an empty playlist without its label is a New that was stopped: deleted",
       [](const PlayerDrive& d) { d.put("PLAYLIST/LIST002.PL", "0\n"); },
       {Kind::UnlistedPlaylist},
       true,
       {{"ROOT.PL", rootList(1, 1)}, {"PLAYLIST/LIST002.PL", kAbsent}}},
      {"root list lines naming no playlist file",
       [](const PlayerDrive& d) {
         // The header claims three lines; only the backslash-led line for the existing LIST001.PL
         // is left after the repair.
         d.put("ROOT.PL", "3,3\n\\LIST005.PL\n\\LIST001.PL\nLIST001.PL\n");
       },
       {Kind::MissingPlaylist},
       true,
       {{"ROOT.PL", rootList(1, 1)}}},
      {"root list longer than the player shows keeps its first 16",
       [](const PlayerDrive& d) {
         // All seventeen listed; the repair cuts the root list to the first 16 but keeps
         // LIST017.PL, which the next Look reports as unlisted.
         addPlaylists(d, 2, 17);
         d.put("ROOT.PL", rootList(1, 17));
       },
       {Kind::LongRootList},
       true,
       {{"ROOT.PL", rootList(1, 16)}, {"PLAYLIST/LIST017.PL", "1\nTRACK001.MP3\n"}},
       {Kind::UnlistedPlaylist}},
      {"track label without its track file, deleted",
       [](const PlayerDrive& d) { d.put("INFO/TRACK005.MP3", labelSaying(100)); },
       {Kind::OrphanLabel},
       true,
       {{"INFO/TRACK005.MP3", kAbsent}}},
      {"index naming a track several times keeps the first",
       [](const PlayerDrive& d) {
         // Names that differ only in case count as repeats of one track; the repair keeps the
         // first spelling and sets the count to 1.
         d.put("H2.PL", "4\nTRACK001.MP3\ntrack001.mp3\nTRACK001.MP3\nTRACK001.MP3\n");
       },
       {Kind::RepeatedEntry},
       true,
       {{"H2.PL", "1\nTRACK001.MP3\n"}}},
      {"empty indexed track leaves the lists, then goes with its label",
       [](const PlayerDrive& d) {
         // This empty track is indexed and its label claims 5000 bytes, so it is a ShortTrack; the
         // repair takes it out of the index and playlist 1, then deletes it and its label.
         d.put("MUSIC/TRACK002.MP3", "");
         d.put("INFO/TRACK002.MP3", labelSaying(5000));
         d.put("H2.PL", "2\nTRACK002.MP3\nTRACK001.MP3\n");
         d.addPlaylist(1, "one", {"TRACK002.MP3", "TRACK001.MP3"});
       },
       {Kind::ShortTrack},
       true,
       {{"MUSIC/TRACK002.MP3", kAbsent},
        {"INFO/TRACK002.MP3", kAbsent},
        {"H2.PL", "1\nTRACK001.MP3\n"},
        {"PLAYLIST/LIST001.PL", "1\nTRACK001.MP3\n"}}},
      {"indexed track shorter than its label says stays as it is",
       [](const PlayerDrive& d) {
         // A label claiming ten bytes more than the track holds: the repair leaves everything,
         // consistent() stays false and the next Look reports ShortTrack again.
         d.put("INFO/TRACK001.MP3", labelSaying(static_cast<int>(kAudio.size()) + 10));
       },
       {Kind::ShortTrack},
       false,
       {{"H2.PL", "1\nTRACK001.MP3\n"}},
       {Kind::ShortTrack}},
      {"delete killed after the index was written is finished, never undone",
       [](const PlayerDrive& d) {
         // A delete mark beside .delete-recorded is completed: track, label and both marks go, and
         // the index, which never named TRACK002.MP3, keeps its one entry.
         d.put("MUSIC/TRACK002.MP3", kAudio);
         d.put("INFO/TRACK002.MP3", labelSaying(100));
         d.put("MUSIC/.TRACK002.MP3.delete", "");
         d.put("MUSIC/.delete-recorded", "");
       },
       {Kind::UnfinishedDelete},
       true,
       {{"MUSIC/TRACK002.MP3", kAbsent},
        {"INFO/TRACK002.MP3", kAbsent},
        {"MUSIC/.TRACK002.MP3.delete", kAbsent},
        {"MUSIC/.delete-recorded", kAbsent},
        {"H2.PL", "1\nTRACK001.MP3\n"}}},
      {"delete killed before any list changed is finished too",
       [](const PlayerDrive& d) {
         // Here the index and the playlist, twice, still name the track; completing the delete
         // removes every occurrence.
         d.put("MUSIC/TRACK002.MP3", kAudio);
         d.put("H2.PL", "2\nTRACK002.MP3\nTRACK001.MP3\n");
         d.addPlaylist(1, "one", {"TRACK002.MP3", "TRACK001.MP3", "TRACK002.MP3"});
         d.put("MUSIC/.TRACK002.MP3.delete", "");
         d.put("MUSIC/.delete-recorded", "");
       },
       {Kind::UnfinishedDelete},
       true,
       {{"MUSIC/TRACK002.MP3", kAbsent},
        {"MUSIC/.TRACK002.MP3.delete", kAbsent},
        {"MUSIC/.delete-recorded", kAbsent},
        {"H2.PL", "1\nTRACK001.MP3\n"},
        {"PLAYLIST/LIST001.PL", "1\nTRACK001.MP3\n"}}},
      {"marks of a delete killed before it was recorded are leftovers: nothing is deleted",
       [](const PlayerDrive& d) {
         // Without .delete-recorded the marks, even the one for the healthy TRACK001.MP3, are only
         // temporary files: the repair removes them and keeps the track, its label and the
         // two-entry index.
         d.put("MUSIC/TRACK002.MP3", kAudio);
         d.put("INFO/TRACK002.MP3", labelSaying(100));
         d.put("H2.PL", "2\nTRACK002.MP3\nTRACK001.MP3\n");
         d.put("MUSIC/.TRACK002.MP3.delete", "");
         d.put("MUSIC/.TRACK001.MP3.delete", "");
       },
       {Kind::TemporaryFile},
       true,
       {{"MUSIC/TRACK002.MP3", kAudio},
        {"MUSIC/.TRACK002.MP3.delete", kAbsent},
        {"MUSIC/.TRACK001.MP3.delete", kAbsent},
        {"H2.PL", "2\nTRACK002.MP3\nTRACK001.MP3\n"}}},
      {"playlist the root list has no room for is left",
       [](const PlayerDrive& d) {
         // A seventeenth playlist beyond a full root list of 16 cannot be listed, so consistent()
         // stays false and UnlistedPlaylist remains.
         addPlaylists(d, 2, 17);
         d.put("ROOT.PL", rootList(1, 16));
       },
       {Kind::UnlistedPlaylist},
       false,
       {{"ROOT.PL", rootList(1, 16)}, {"PLAYLIST/LIST017.PL", "1\nTRACK001.MP3\n"}},
       {Kind::UnlistedPlaylist}},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerDrive d;
    makeHealthy(d);
    c.damage(d);

    const ops::CheckReport found =
        ops::checkDrive(ops::toDriveRef(d.drive()), ops::CheckMode::Look, labels);
    EXPECT_EQ(found.error, "");
    EXPECT_EQ(kindsOf(found), c.found);
    EXPECT_FALSE(found.consistent());

    const ops::CheckReport repaired =
        ops::checkDrive(ops::toDriveRef(d.drive()), ops::CheckMode::Repair, labels);
    EXPECT_EQ(repaired.error, "");
    // A Repair pass reports the kinds it found before repairing, the same set as the Look, not
    // what remains.
    EXPECT_EQ(kindsOf(repaired), c.found);
    // Only the short-label and no-room cases stay inconsistent; the long root list is consistent
    // yet leaves an unlisted playlist.
    EXPECT_EQ(repaired.consistent(), c.repairable);
    for (const auto& [path, contents] : c.after) EXPECT_EQ(contentsOf(d, path), contents) << path;
    EXPECT_EQ(contentsOf(d, "MUSIC/TRACK001.MP3"), kAudio) << "a sound track is never touched";

    const ops::CheckReport again =
        ops::checkDrive(ops::toDriveRef(d.drive()), ops::CheckMode::Look, labels);
    EXPECT_EQ(kindsOf(again), c.left);
  }
}

TEST(CheckDrive, WithoutRepairNothingOnTheDriveChanges) {
  PlayerDrive d;
  makeHealthy(d);
  d.put("MUSIC/.TRACK002.MP3.tmp-Ab12Cd", kAudio);
  d.put("MUSIC/TRACK002.MP3", "");
  d.put("MUSIC/TRACK003.MP3", kAudio);
  d.put("H2.PL", "2\nTRACK001.MP3\nTRACK009.MP3\n");
  fs::remove(d.root() / "INFO/TRACK001.MP3");
  d.addPlaylist(1, "one", {"TRACK001.MP3", "TRACK008.MP3"});
  // An empty playlist outside the root list, which names LIST004.PL instead, a file that is not
  // there.
  d.addPlaylist(2, "two");
  d.put("ROOT.PL", "2,2\n\\LIST001.PL\n\\LIST004.PL\n");
  const auto before = snapshot(d.root());

  const ops::CheckReport report =
      ops::checkDrive(ops::toDriveRef(d.drive()), ops::CheckMode::Look, {});
  EXPECT_EQ(report.error, "");
  // The nine: TemporaryFile, IncompleteTrack for the empty TRACK002.MP3, UnindexedTrack for
  // TRACK003.MP3, MissingTrack for TRACK009.MP3, MissingLabel, MissingEntry for TRACK008.MP3,
  // MissingPlaylist for LIST004.PL, and UnlistedPlaylist and EmptyPlaylist for LIST002.PL.
  EXPECT_EQ(kindsOf(report).size(), 9u) << "the empty LIST002.PL too";
  // A Look repairs nothing, and the snapshot comparison shows it writes nothing, not even a time
  // stamp.
  EXPECT_EQ(report.repairedCount(), 0);
  EXPECT_EQ(snapshot(d.root()), before);
}

// An empty playlist may be a new one the user has still to fill, or an import
// stopped before its entries: worth saying, but nothing to repair.
TEST(CheckDrive, EmptyPlaylistIsReportedAndStays) {
  PlayerDrive d;
  makeHealthy(d);
  d.addPlaylist(2, "two");
  d.writeRootList({1, 2});
  // Look first, then Repair on the same drive; both must give the same single finding.
  for (const bool repair : {false, true}) {
    const ops::CheckReport report = ops::checkDrive(
        ops::toDriveRef(d.drive()), repair ? ops::CheckMode::Repair : ops::CheckMode::Look, {});
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].kind, Kind::EmptyPlaylist);
    // The finding is a notice, which is why consistent() holds while findings is not empty.
    EXPECT_TRUE(report.findings[0].notice);
    EXPECT_TRUE(report.consistent());
    EXPECT_EQ(contentsOf(d, "PLAYLIST/LIST002.PL"), "0\n");
  }
}

TEST(CheckDrive, UnreadableListIsAnErrorAndNothingIsRepaired) {
  for (const char* list : {"H2.PL", "ROOT.PL"}) {
    SCOPED_TRACE(list);
    PlayerDrive d;
    makeHealthy(d);
    fs::remove(d.root() / list);
    // A folder in the list's place keeps the name but makes the file unreadable.
    fs::create_directory(d.root() / list);  // there, but no file to read
    // Damage a repair would otherwise remove, so the unchanged snapshot shows the repair stopped
    // before touching anything.
    d.put("MUSIC/.TRACK002.MP3.tmp-Ab12Cd", kAudio);
    d.put("MUSIC/TRACK002.MP3", "");
    const auto before = snapshot(d.root());

    const ops::CheckReport report =
        ops::checkDrive(ops::toDriveRef(d.drive()), ops::CheckMode::Repair, {});
    EXPECT_NE(report.error.find(list), std::string::npos) << report.error;
    EXPECT_FALSE(report.consistent());
    EXPECT_EQ(snapshot(d.root()), before);
  }
}

}  // namespace
