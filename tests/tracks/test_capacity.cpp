// How full the drive will be: size, free and the pending rows' source files.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/diskspace.h"
#include "tests/tracks/trackfixture.h"
#include "tracks/capacity.h"

namespace {

namespace fs = std::filesystem;
using trackstest::row;

// A sparse file of the size: 70 MB of test data costs no disk.
std::string sparse(const fs::path& path, std::int64_t size) {
  testsupport::writeFile(path, "");
  fs::resize_file(path, static_cast<std::uintmax_t>(size));
  return path.string();
}

struct CapacityCase {
  const char* what;
  std::int64_t size;
  std::int64_t free;
  std::vector<std::int64_t> pending;  // sizes of pending source files
  std::int64_t total;
  bool fits;
};

TEST(Capacity, FiguresAndFit) {
  const CapacityCase cases[] = {
      {"nothing pending", 100'000'000, 60'000'000, {}, 40'000'000, true},
      {"50 MB pending", 100'000'000, 60'000'000, {20'000'000, 30'000'000}, 90'000'000, true},
      {"one byte less than the free space",
       100'000'000,
       60'000'000,
       {59'999'999},
       99'999'999,
       true},
      {"60 MB pending fills it exactly", 100'000'000, 60'000'000, {60'000'000}, 100'000'000, false},
      {"one byte over", 100'000'000, 60'000'000, {60'000'001}, 100'000'001, false},
      {"70 MB pending", 100'000'000, 60'000'000, {70'000'000}, 110'000'000, false},
      {"no drive", -1, -1, {1000}, 1000, false},
      {"a drive that reports no blocks", 0, 0, {1000}, 1000, true},
      {"drive beyond 32 bits",
       64'000'000'000,
       10'000'000'000,
       {3'000'000'000},
       57'000'000'000,
       true},
  };
  for (const CapacityCase& c : cases) {
    testsupport::TempDir dir;
    tracks::Rows rows{row("TRACK001.MP3", false)};  // stored rows are not looked at
    for (std::size_t i = 0; i < c.pending.size(); ++i) {
      rows.push_back(row(sparse(dir / ("p" + std::to_string(i) + ".mp3"), c.pending[i]), true));
    }
    const tracks::Capacity capacity =
        tracks::computeCapacity(platform::DiskSpace{c.size, c.free}, rows);
    EXPECT_EQ(capacity.size, c.size) << c.what;
    EXPECT_EQ(capacity.free, c.free) << c.what;
    EXPECT_EQ(capacity.total, c.total) << c.what;
    EXPECT_EQ(capacity.fits(), c.fits) << c.what;
  }
}

TEST(Capacity, OnlyOrdinaryPendingSourcesCount) {
  testsupport::TempDir dir;
  const tracks::Rows rows{
      row(sparse(dir / "counted.mp3", 1000), true), row(sparse(dir / ".hidden.mp3", 2000), true),
      row((dir / "vanished.mp3").string(), true),   row(dir.path().string(), true),  // a folder
      row(sparse(dir / "stored.mp3", 4000), false),
  };
  const tracks::Capacity capacity =
      tracks::computeCapacity(platform::DiskSpace{100'000, 60'000}, rows);
  EXPECT_EQ(capacity.total, 40'000 + 1000);
}

// Room in whole blocks: the largest index and a few blocks kept back, the
// index the write leaves set aside, then each track and its label rounded up.
// A drive that tells no size, or cannot be asked, refuses nothing.
TEST(Capacity, RoomBudgetCountsBlocks) {
  constexpr std::int64_t kBlock = 32 * 1024;  // a FAT32 cluster
  const tracks::RoomBudget probe({1, 0, kBlock}, 0);
  const std::int64_t reserve = probe.roomFor(14'000) + tracks::RoomBudget::kSpareBlocks * kBlock;
  struct Case {
    const char* what;
    platform::DiskSpace space;
    std::vector<std::int64_t> tracks;
    std::vector<bool> taken;
  };
  const std::int64_t free = reserve + kBlock + 4 * kBlock;  // the index, then four blocks
  const Case cases[] = {
      {"two tracks of a block less one byte, each with its label",
       {1'000'000'000, free, kBlock},
       {kBlock - 1, kBlock - 1, 1},
       {true, true, false}},
      {"a track one byte over its blocks",
       {1'000'000'000, free, kBlock},
       {3 * kBlock + 1, 2 * kBlock},
       {false, true}},
      {"no size told", {0, 0, 0}, {1'000'000'000}, {true}},
      {"no drive", {-1, -1, 0}, {1}, {true}},
  };
  for (const Case& c : cases) {
    tracks::RoomBudget budget(c.space, 1000);
    for (std::size_t i = 0; i < c.tracks.size(); ++i)
      EXPECT_EQ(budget.take(c.tracks[i]), c.taken[i]) << c.what << ", track " << i;
  }
}

}  // namespace
