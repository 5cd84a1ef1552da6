// Writing pending tracks and the track index, and what a failed write leaves.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/labelfile.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/guiapp.h"
#include "tests/tracks/trackfixture.h"
#include "tracks/rowlist.h"
#include "tracks/trackwriter.h"

namespace {

namespace fs = std::filesystem;
using trackstest::PlayerDrive;
using trackstest::row;

// Every test writes with these same options: the format text as written and a default-built label
// font.
tracks::WriteOptions options() { return tracks::WriteOptions{"%1 - %4", device::LabelFont{}}; }

using testsupport::FileSizeLimit;

// The names are sorted because directory_iterator gives no set order. With the error_code form, a
// folder that is missing or unreadable yields an empty list instead of throwing, which the checks
// on INFO rely on.
std::vector<std::string> folderNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The stored index takes numbers 1 and 3, so the two new rows get the free numbers in list order:
// first.mp3 becomes 002 and second.mp3 becomes 004, not 002 and 003 in some other order.
TEST(WriteTracks, NumbersFillGapsInListOrder) {
  PlayerDrive d;
  d.put("MUSIC/TRACK001.MP3", "one");
  d.put("MUSIC/TRACK003.MP3", "three");
  d.put("H2.PL", "2\nTRACK001.MP3\nTRACK003.MP3\n");
  tracks::Rows rows = trackstest::storedRows(d.drive());
  tracks::appendRow(rows, row(d.source("first.mp3", "first bytes"), true));
  tracks::appendRow(rows, row(d.source("second.mp3", "second bytes"), true));

  const tracks::WriteReport report = tracks::writePendingTracks(rows, d.drive(), options());

  EXPECT_EQ(report.written, 2);
  EXPECT_EQ(report.message(), "");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2].caption, "TRACK002.MP3");
  EXPECT_EQ(rows[3].caption, "TRACK004.MP3");
  EXPECT_FALSE(rows[2].pending());
  EXPECT_EQ(rows[2].key, 30) << "keys are left as they were";
  EXPECT_EQ(d.read("MUSIC/TRACK002.MP3"), "first bytes");
  EXPECT_EQ(d.read("MUSIC/TRACK004.MP3"), "second bytes");
  // Each written track gets its own label file of exactly one record, under the same name in INFO.
  EXPECT_EQ(d.read("INFO/TRACK002.MP3").size(), device::kLabelRecordSize);
  EXPECT_EQ(d.read("INFO/TRACK004.MP3").size(), device::kLabelRecordSize);
  // The PLAYLIST folder is made by the write even though no playlist is involved here.
  EXPECT_TRUE(fs::is_directory(d.root() / "PLAYLIST"));
  // The count line goes from 2 to 4, and the new names follow the stored ones in row order, not in
  // number order.
  EXPECT_EQ(d.read("H2.PL"), "4\nTRACK001.MP3\nTRACK003.MP3\nTRACK002.MP3\nTRACK004.MP3\n");
}

// The index still names track001.mp3 though its file has gone: a new track
// under that name would make the index name one file twice.
TEST(WriteTracks, NameOfAStoredRowWithoutItsFileIsNotReused) {
  PlayerDrive d;
  d.put("MUSIC/TRACK002.MP3", "two");
  d.put("H2.PL", "2\ntrack001.mp3\nTRACK002.MP3\n");
  tracks::Rows rows = trackstest::storedRows(d.drive());
  tracks::appendRow(rows, row(d.source("new.mp3", "new bytes"), true));

  const tracks::WriteReport report = tracks::writePendingTracks(rows, d.drive(), options());

  EXPECT_EQ(report.written, 1);
  ASSERT_EQ(rows.size(), 3u);
  // Number 1 counts as taken through the lowercase index name alone, although MUSIC/TRACK001.MP3
  // does not exist, so the new row gets 003.
  EXPECT_EQ(rows[2].caption, "TRACK003.MP3");
  EXPECT_FALSE(d.has("MUSIC/TRACK001.MP3"));
  // The stored name keeps its lowercase spelling in the rewritten index.
  EXPECT_EQ(d.read("H2.PL"), "3\ntrack001.mp3\nTRACK002.MP3\nTRACK003.MP3\n");
}

// The index is rebuilt from the rows, not from the old file: the CRLF endings become LF and
// TRACK009.MP3 replaces TRACK001.MP3.
TEST(WriteTracks, IndexIsRewrittenWithNothingPending) {
  PlayerDrive d;
  d.put("H2.PL", "1\r\nTRACK001.MP3\r\n");
  tracks::Rows rows{row("TRACK009.MP3", false)};
  const tracks::WriteReport report = tracks::writePendingTracks(rows, d.drive(), options());
  EXPECT_TRUE(report.indexWritten);
  EXPECT_EQ(d.read("H2.PL"), "1\nTRACK009.MP3\n");
  // With no rows at all, the index is still written, holding only a count of 0.
  rows.clear();
  (void)tracks::writePendingTracks(rows, d.drive(), options());
  EXPECT_EQ(d.read("H2.PL"), "0\n");
}

TEST(WriteTracks, ReadOnlySourceGivesWritableCopy) {
  PlayerDrive d;
  const std::string source = d.source("ro.mp3", "bytes");
  // The source is made read-only for its owner. The copy on the drive must not inherit that mode.
  fs::permissions(source, fs::perms::owner_read);
  tracks::Rows rows{row(source, true)};
  ASSERT_EQ(tracks::writePendingTracks(rows, d.drive(), options()).written, 1);
  const fs::perms perms = fs::status(d.root() / "MUSIC/TRACK001.MP3").permissions();
  EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);
}

// The middle source is removed after its row is built. The write skips it but does not stop, and
// the third row takes the number it would have used.
TEST(WriteTracks, VanishedSourceStaysPendingAndUnnamed) {
  PlayerDrive d;
  tracks::Rows rows{row(d.source("a.mp3", "a"), true), row(d.source("gone.mp3", "g"), true),
                    row(d.source("c.mp3", "c"), true)};
  fs::remove(d.pc() / "gone.mp3");

  const tracks::WriteReport report = tracks::writePendingTracks(rows, d.drive(), options());

  EXPECT_EQ(report.written, 2);
  EXPECT_TRUE(rows[1].pending());
  // A row that could not be written keeps its PC path as its caption and gets no drive name.
  EXPECT_EQ(rows[1].caption, (d.pc() / "gone.mp3").string());
  EXPECT_EQ(rows[2].caption, "TRACK002.MP3");
  EXPECT_EQ(folderNames(d.root() / "MUSIC"),
            (std::vector<std::string>{"TRACK001.MP3", "TRACK002.MP3"}));
  EXPECT_EQ(folderNames(d.root() / "INFO"),
            (std::vector<std::string>{"TRACK001.MP3", "TRACK002.MP3"}));
  EXPECT_EQ(d.read("H2.PL"), "2\nTRACK001.MP3\nTRACK002.MP3\n");
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_NE(report.message().find("gone.mp3"), std::string::npos) << report.message();
  EXPECT_NE(report.message().find("no longer exists"), std::string::npos) << report.message();
}

TEST(WriteTracks, FullNumberingStopsTheWrite) {
  PlayerDrive d;
  // All 999 numbers are taken on the drive, so no pending row can be given a name.
  for (int n = 1; n <= 999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "MUSIC/TRACK%03d.MP3", n);
    d.put(name, "");
  }
  tracks::Rows rows{row("TRACK001.MP3", false), row(d.source("a.mp3", "a"), true),
                    row(d.source("b.mp3", "b"), true)};
  const tracks::WriteReport report = tracks::writePendingTracks(rows, d.drive(), options());
  EXPECT_TRUE(report.noFreeNumber);
  EXPECT_EQ(report.written, 0);
  EXPECT_TRUE(rows[1].pending());
  EXPECT_TRUE(rows[2].pending());
  // folderNames returns an empty list for a missing INFO folder too. Either way, no label exists.
  EXPECT_TRUE(folderNames(d.root() / "INFO").empty()) << "no label for a track never written";
  // The index is still rewritten, and it holds only the stored row.
  EXPECT_EQ(d.read("H2.PL"), "1\nTRACK001.MP3\n");
  EXPECT_NE(report.message().find("999"), std::string::npos) << report.message();
}

// The source sizes are 3000, 5000 and 1, so the total passed to progress is 8001. The count is 3,
// one for each pending row.
TEST(WriteTracks, ProgressCountsAndCancelLeavesTheRestPending) {
  PlayerDrive d;
  tracks::Rows rows{row(d.source("a.mp3", std::string(3000, 'a')), true),
                    row(d.source("b.mp3", std::string(5000, 'b')), true),
                    row(d.source("c.mp3", "c"), true)};
  std::vector<int> dones;
  std::int64_t lastCopied = -1;
  std::int64_t bytesTotal = 0;
  const auto progress = [&](int done, int count, std::int64_t copied, std::int64_t total) {
    EXPECT_EQ(count, 3);
    EXPECT_GE(copied, lastCopied) << "bytes copied never go back";
    lastCopied = copied;
    bytesTotal = total;
    dones.push_back(done);
    // Returning false asks for a cancel. While done is 0 this returns true, so the first completed
    // track is the one that stops the write.
    return done < 1;  // cancel asked for during or after the first track
  };
  const tracks::WriteReport report =
      tracks::writePendingTracks(rows, d.drive(), options(), progress);
  EXPECT_TRUE(report.cancelled);
  EXPECT_EQ(report.written, 1);
  EXPECT_EQ(rows[0].caption, "TRACK001.MP3");
  EXPECT_TRUE(rows[1].pending());
  EXPECT_TRUE(rows[2].pending());
  EXPECT_EQ(bytesTotal, 8001);
  // No bytes of the second track are counted, so copying stopped after exactly the 3000 bytes of
  // the first.
  EXPECT_EQ(lastCopied, 3000);
  EXPECT_EQ(dones.front(), 0);
  EXPECT_EQ(dones.back(), 1);
  EXPECT_EQ(report.message(), "") << "a cancel is not a failure";
  EXPECT_EQ(d.read("H2.PL"), "1\nTRACK001.MP3\n");
}

TEST(WriteTracks, FullDriveKeepsFailedRowPendingWithoutFiles) {
  PlayerDrive d;
  // The test is skipped where mount is not permitted, which is usually the case without
  // privileges.
  trackstest::TmpfsMount mount(d.root(), "size=2M");
  if (!mount.ok()) GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.reason();
  // Only the 3 MiB tracks exceed the 2M mount. The small ones fit, and the second small one takes
  // 002.
  tracks::Rows rows{row(d.source("small1.mp3", std::string(10'000, '1')), true),
                    row(d.source("big.mp3", std::string(3 * 1024 * 1024, 'b')), true),
                    row(d.source("small2.mp3", std::string(10'000, '2')), true),
                    row(d.source("big2.mp3", std::string(3 * 1024 * 1024, 'c')), true)};

  const tracks::WriteReport report = tracks::writePendingTracks(rows, d.drive(), options());

  EXPECT_EQ(report.written, 2);
  EXPECT_TRUE(rows[1].pending());
  EXPECT_TRUE(rows[3].pending());
  EXPECT_EQ(rows[2].caption, "TRACK002.MP3") << "a track refused for room leaves no gap";
  EXPECT_EQ(folderNames(d.root() / "MUSIC"),
            (std::vector<std::string>{"TRACK001.MP3", "TRACK002.MP3"}));
  EXPECT_EQ(folderNames(d.root() / "INFO"),
            (std::vector<std::string>{"TRACK001.MP3", "TRACK002.MP3"}));
  EXPECT_EQ(d.read("H2.PL"), "2\nTRACK001.MP3\nTRACK002.MP3\n");
  EXPECT_NE(report.message().find("big.mp3"), std::string::npos) << report.message();
  // The message begins with the room refusal, so big.mp3 was turned away before any of its bytes
  // were copied.
  EXPECT_NE(report.message().find("big.mp3: the drive is full"), std::string::npos)
      << "refused before its copy: " << report.message();
}

TEST(WriteTracks, ReadOnlyDriveWritesNothingAndSaysSo) {
  PlayerDrive d;
  // The files are put on the drive before the remount, since writes fail once it is read-only.
  trackstest::TmpfsMount mount(d.root(), "size=1M");
  if (!mount.ok()) GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.reason();
  d.put("MUSIC/TRACK001.MP3", "one");
  d.put("H2.PL", "1\nTRACK001.MP3\n");
  if (!mount.remountReadOnly()) GTEST_SKIP() << "cannot remount read-only: " << mount.reason();
  tracks::Rows rows = trackstest::storedRows(d.drive());
  tracks::appendRow(rows, row(d.source("a.mp3", "a"), true));

  const tracks::WriteReport report = tracks::writePendingTracks(rows, d.drive(), options());

  EXPECT_EQ(report.written, 0);
  EXPECT_TRUE(rows[1].pending());
  EXPECT_FALSE(report.indexWritten);
  EXPECT_EQ(d.read("H2.PL"), "1\nTRACK001.MP3\n");
  EXPECT_EQ(folderNames(d.root() / "MUSIC"), (std::vector<std::string>{"TRACK001.MP3"}));
  EXPECT_NE(report.message().find("a.mp3"), std::string::npos) << report.message();
  // "ead-only" matches both "Read-only" and "read-only", including the text of strerror(EROFS).
  EXPECT_NE(report.message().find("ead-only"), std::string::npos) << report.message();
}

// The copy, the label and the index each failing on their own, anywhere the
// tests run: nothing half-written is left, and the message names the failure.
TEST(WriteTracks, EachFailingStepLeavesNoPartialFile) {
  struct Case {
    const char* what;
    rlim_t limit;         // on every file written; 0 for none
    bool indexIsAFolder;  // a folder stands where H2.PL is replaced
    std::vector<std::string> music, info;
    const char* index;
    const char* inMessage;
  };
  // The text is copied into a string now, because strerror may reuse its buffer on a later call.
  const std::string tooLarge = std::strerror(EFBIG);
  // With 64 KiB, the 500-byte copy succeeds and the 200000-byte copy fails. With 800, every label
  // fails, and the track copied before it is removed too. With H2.PL a folder, both tracks are
  // written and only the index fails.
  const Case cases[] = {
      {"a copy that fails",
       64 * 1024,
       false,
       {"TRACK001.MP3"},
       {"TRACK001.MP3"},
       "1\nTRACK001.MP3\n",
       "the copy failed"},
      {"labels that fail", 800, false, {}, {}, "0\n", "its label file could not be written"},
      {"an index that fails",
       0,
       true,
       {"TRACK001.MP3", "TRACK002.MP3"},
       {"TRACK001.MP3", "TRACK002.MP3"},
       nullptr,
       "H2.PL could not be written"},
  };
  for (const Case& c : cases) {
    // Each assertion failure is labelled with the case that produced it.
    SCOPED_TRACE(c.what);
    PlayerDrive d;
    d.put("H2.PL", "0\n");
    tracks::Rows rows{row(d.source("small.mp3", std::string(500, 's')), true),
                      row(d.source("big.mp3", std::string(200'000, 'b')), true)};
    if (c.indexIsAFolder) {
      fs::remove(d.root() / "H2.PL");
      // The folder holds an entry, so it is non-empty and cannot be replaced by a file. H2.PL is
      // not read back in this case.
      fs::create_directories(d.root() / "H2.PL" / "in the way");
    }
    tracks::WriteReport report;
    {
      // The limit lives only in this block, so the reads and listings after it run without it. A
      // zero limit leaves the optional empty.
      std::optional<FileSizeLimit> limit;
      if (c.limit != 0) limit.emplace(c.limit);
      report = tracks::writePendingTracks(rows, d.drive(), options());
    }
    EXPECT_EQ(folderNames(d.root() / "MUSIC"), c.music) << "no temporary or partial copy";
    EXPECT_EQ(folderNames(d.root() / "INFO"), c.info) << "no temporary or partial label";
    if (c.index != nullptr) {
      EXPECT_EQ(d.read("H2.PL"), c.index);
    }
    EXPECT_NE(report.message().find(c.inMessage), std::string::npos) << report.message();
    if (c.limit != 0) {
      // Every file-size-limited case must carry the EFBIG system text in its message.
      EXPECT_NE(report.message().find(tooLarge), std::string::npos) << report.message();
    }
  }
}

}  // namespace
