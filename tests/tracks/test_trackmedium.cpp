// The track write against a medium that counts clusters, keeps written apart
// from durable, and is pulled or cut off between any two calls.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/indexfile.h"
#include "platform/fileops.h"
#include "tests/support/guiapp.h"
#include "tests/support/testmedium.h"
#include "tests/tracks/trackfixture.h"
#include "tracks/capacity.h"
#include "tracks/rowlist.h"
#include "tracks/trackreplace.h"
#include "tracks/trackwriter.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TestMedium;
using trackstest::PlayerDrive;
using trackstest::row;

constexpr std::int64_t kCluster = 4096;
constexpr char kGone[] = "the drive is no longer there";

tracks::WriteOptions through(TestMedium& medium) {
  tracks::WriteOptions options{"%1 - %4", device::LabelFont{}};
  options.medium = &medium;
  return options;
}

tracks::WriteGuard guardOf(const TestMedium& medium) {
  return [&medium] { return std::string(medium.unplugged() ? kGone : ""); };
}

std::vector<std::string> indexNames(const PlayerDrive& d) {
  std::istringstream lines(d.read("H2.PL"));
  std::vector<std::string> names;
  std::string line;
  std::getline(lines, line);  // the count
  while (std::getline(lines, line)) names.push_back(line);
  return names;
}

// A drive with one stored track, and three sources of different sizes pending.
struct Scene {
  PlayerDrive d;
  tracks::Rows rows;
  std::map<std::string, std::string> contents;  // what each whole track holds

  explicit Scene(int sources = 3) {
    d.put("MUSIC/TRACK001.MP3", "stored track");
    d.put("INFO/TRACK001.MP3", std::string(1024, '\0'));
    d.put("H2.PL", "1\nTRACK001.MP3\n");
    contents["stored track"] = "TRACK001.MP3";
    rows = trackstest::storedRows(d.drive());
    for (int i = 0; i < sources; ++i) {
      const std::string bytes(static_cast<std::size_t>(5000 + 3000 * i),
                              static_cast<char>('a' + i));
      contents[bytes] = "source";
      tracks::appendRow(rows, row(d.source("s" + std::to_string(i) + ".mp3", bytes), true));
    }
  }
};

// A cut between any two calls, on a medium that syncfs reaches or one that
// only a file's own flush reaches (FUSE), and whether or not the names not
// flushed survived: the index names only whole tracks, and no TRACKnnn.MP3
// stands on data that was lost. Flushing after the renames, or naming before
// the folders are flushed, fails here.
TEST(WriteTracksMedium, APowerCutLeavesNoNameOnLostData) {
  for (const bool eachFile : {false, true}) {
    for (const auto names : {TestMedium::Names::Kept, TestMedium::Names::Undone}) {
      int cuts = 0;
      for (int calls = 0;; ++calls) {
        SCOPED_TRACE(testing::Message() << "each file " << eachFile << ", names "
                                        << (names == TestMedium::Names::Kept ? "kept" : "undone")
                                        << ", cut after " << calls << " calls");
        Scene s;
        TestMedium medium(s.d.root(), kCluster, 10'000);
        if (eachFile) medium.flushOnlyEachFile();
        medium.unplugAfter(calls);
        const tracks::WriteReport report =
            tracks::writePendingTracks(s.rows, s.d.drive(), through(medium), {}, guardOf(medium));
        const bool cut = medium.unplugged();
        medium.powerCut(names);
        for (const fs::directory_entry& e : fs::directory_iterator(s.d.root() / "MUSIC")) {
          const std::string name = e.path().filename().string();
          if (platform::isTemporaryName(name)) continue;
          EXPECT_TRUE(s.contents.contains(s.d.read("MUSIC/" + name))) << name << " is not whole";
        }
        for (const std::string& name : indexNames(s.d)) {
          EXPECT_TRUE(s.d.has("MUSIC/" + name)) << "the index names a missing " << name;
        }
        if (!cut) {
          EXPECT_EQ(report.written, 3);
          EXPECT_EQ(indexNames(s.d).size(), 4U);
          break;
        }
        EXPECT_EQ(report.message(), std::string("The write stopped: ") + kGone + ".\n");
        ++cuts;
        ASSERT_LT(calls, 200) << "the write never ends";
      }
      EXPECT_GT(cuts, 10) << "every call of the write was cut after";
    }
  }
}

// Room in whole clusters, the index rewrite and a reserve included: a track a
// cluster or three short of the free space is refused before it is copied,
// leaving the drive as it was; with the reserve to spare it goes, and the
// largest index can still be written after it.
TEST(WriteTracksMedium, RoomIsCountedInClustersWithAReserve) {
  struct Case {
    const char* what;
    std::int64_t spareClusters;  // free clusters beyond the track's own
    bool written;
  };
  const std::vector<std::string> largest(device::kMaxIndexRows, "TRACK000.MP3");
  const std::string largestIndex = device::encodeTrackIndex(largest);
  const std::int64_t reserve =
      (static_cast<std::int64_t>(largestIndex.size()) + kCluster - 1) / kCluster +
      tracks::RoomBudget::kSpareBlocks;
  const Case cases[] = {
      {"one cluster to spare", 1, false},
      {"three clusters to spare", 3, false},
      {"label, index and the reserve to spare", 2 + reserve, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s(0);
    const std::string bytes(10 * kCluster - 100, 'x');
    tracks::appendRow(s.rows, row(s.d.source("big.mp3", bytes), true));
    TestMedium probe(s.d.root(), kCluster, 0);
    const std::int64_t used = probe.usedClusters() + 1;  // and the PLAYLIST folder the write makes
    TestMedium medium(s.d.root(), kCluster, used + 10 + c.spareClusters);
    const tracks::WriteReport report =
        tracks::writePendingTracks(s.rows, s.d.drive(), through(medium));
    EXPECT_EQ(report.written, c.written ? 1 : 0) << report.message();
    if (c.written) {
      EXPECT_TRUE(
          device::writeIndexFile(medium, s.d.drive(), device::kTrackIndexPath, largestIndex))
          << "a delete or repair after the write can still write its index";
      continue;
    }
    EXPECT_NE(report.message().find("big.mp3: the drive is full"), std::string::npos)
        << report.message();
    EXPECT_EQ(s.d.read("H2.PL"), "1\nTRACK001.MP3\n");
    EXPECT_FALSE(s.d.has("PLAYLIST")) << "the drive is left as it was";
    EXPECT_EQ(medium.usedClusters(), used - 1) << "nothing copied";
  }
}

// A flush that fails (a writeback error) stops the batch before anything names
// it, and a drive pulled mid-write says so once, not once per file left.
TEST(WriteTracksMedium, AFailedFlushOrAPulledDriveStopsTheWriteOnce) {
  {
    Scene s;
    TestMedium medium(s.d.root(), kCluster, 10'000);
    medium.failFlushes(EIO);
    const tracks::WriteReport report =
        tracks::writePendingTracks(s.rows, s.d.drive(), through(medium));
    EXPECT_EQ(report.written, 0);
    EXPECT_NE(report.message().find("could not be flushed to the drive (fsync: Input/output"),
              std::string::npos)
        << report.message();
    EXPECT_EQ(s.d.read("H2.PL"), "1\nTRACK001.MP3\n");
    EXPECT_FALSE(s.d.has("MUSIC/TRACK002.MP3"));
  }
  {
    Scene s(6);
    TestMedium medium(s.d.root(), kCluster, 10'000);
    medium.unplugAfter(3);
    const tracks::WriteReport report =
        tracks::writePendingTracks(s.rows, s.d.drive(), through(medium), {}, guardOf(medium));
    EXPECT_EQ(report.message(), std::string("The write stopped: ") + kGone + ".\n");
  }
}

// Each batch is told once its index names it, with the source it came from.
TEST(WriteTracksMedium, EachBatchIsToldOnceTheIndexNamesIt) {
  Scene s;
  TestMedium medium(s.d.root(), kCluster, 10'000);
  std::vector<std::string> told;
  const tracks::BatchWritten onBatch = [&](const std::vector<tracks::WrittenTrack>& batch) {
    const std::vector<std::string> named = indexNames(s.d);
    for (const tracks::WrittenTrack& t : batch) {
      EXPECT_NE(std::find(named.begin(), named.end(), t.name), named.end()) << t.name;
      told.push_back(t.name + " <- " + fs::path(t.source).filename().string());
    }
  };
  const tracks::WriteReport report =
      tracks::writePendingTracks(s.rows, s.d.drive(), through(medium), {}, {}, {}, onBatch);
  EXPECT_EQ(report.written, 3);
  EXPECT_EQ(told, (std::vector<std::string>{"TRACK002.MP3 <- s0.mp3", "TRACK003.MP3 <- s1.mp3",
                                            "TRACK004.MP3 <- s2.mp3"}));
}

// The temporary files on the drive are named from fixed stems: a source name
// the drive refuses, or one too long to grow, is written as any other.
TEST(WriteTracksMedium, SourceNamesNeverNameTheTemporaryFiles) {
  Scene s(0);
  const std::string names[] = {"Who?.mp3", "a \"b\" <c>.mp3", "Live: Tokyo.mp3",
                               std::string(246, 'n') + ".mp3"};
  for (const std::string& name : names)
    tracks::appendRow(s.rows, row(s.d.source(name, name), true));
  TestMedium medium(s.d.root(), kCluster, 10'000);
  const tracks::WriteReport report =
      tracks::writePendingTracks(s.rows, s.d.drive(), through(medium));
  EXPECT_EQ(report.message(), "");
  EXPECT_EQ(report.written, 4);
  EXPECT_EQ(s.d.read("MUSIC/TRACK005.MP3"), names[3]);
  EXPECT_TRUE(platform::isTemporaryName(".track.tmp-Ab12Cd"));
  EXPECT_TRUE(platform::isTemporaryName(".label.tmp-Ab12Cd"));
  EXPECT_TRUE(platform::isTemporaryName(".Who?.mp3.tmp-Ab12Cd")) << "an older version's leftover";
}

}  // namespace

// A replace cut between any two calls, then the next session's cleanup: the
// player holds the old track under its old label or the new track under its
// new label, never the new audio under the old title. Renaming before the
// record is on the medium, or cleaning the staged files up before the record
// is carried out, fails here.
TEST(WriteTracksMedium, AReplaceCutAnywhereEndsOldOrNewNeverMixed) {
  const std::string oldLabel(1024, '\0');
  for (const bool eachFile : {false, true}) {
    for (const auto names : {TestMedium::Names::Kept, TestMedium::Names::Undone}) {
      bool sawRecord = false;
      for (int calls = 0;; ++calls) {
        SCOPED_TRACE(testing::Message() << "each file " << eachFile << ", names "
                                        << (names == TestMedium::Names::Kept ? "kept" : "undone")
                                        << ", cut after " << calls << " calls");
        Scene s(0);
        const fs::path source = s.d.source("new.mp3", "new audio");
        TestMedium medium(s.d.root(), kCluster, 10'000);
        if (eachFile) medium.flushOnlyEachFile();
        medium.unplugAfter(calls);
        device::SubItems fresh = s.rows[0].sub;
        fresh[device::kTitle] = "New title";
        const std::string why =
            tracks::replaceStoredTrack(s.d.drive(), s.rows[0], source, fresh, through(medium));
        const bool cut = medium.unplugged();
        medium.powerCut(names);
        sawRecord = sawRecord || !tracks::recordedReplaces(s.d.drive()).empty();
        // What the next write session does first.
        ASSERT_EQ(tracks::finishRecordedReplaces(s.d.drive()).error, "");
        for (const char* folder : {"MUSIC", "INFO"}) {
          for (const fs::directory_entry& e : fs::directory_iterator(s.d.root() / folder)) {
            if (platform::isTemporaryName(e.path().filename().string())) fs::remove(e.path());
          }
        }
        EXPECT_TRUE(tracks::recordedReplaces(s.d.drive()).empty());
        const bool newTrack = s.d.read("MUSIC/TRACK001.MP3") == "new audio";
        const bool newLabel = s.d.read("INFO/TRACK001.MP3") != oldLabel;
        EXPECT_EQ(newTrack, newLabel) << "audio and label differ in age";
        if (newTrack) {
          EXPECT_EQ(s.d.read("INFO/TRACK001.MP3").size(), 1024U);
        } else {
          EXPECT_EQ(s.d.read("MUSIC/TRACK001.MP3"), "stored track");
        }
        if (!cut) {
          EXPECT_EQ(why, "");
          EXPECT_TRUE(newTrack);
          break;
        }
        ASSERT_LT(calls, 100) << "the replace never ends";
      }
      EXPECT_TRUE(sawRecord) << "no cut fell between the record and its end";
    }
  }
}
