// The file source reads its head, tail and windows whole and gives the same bytes as memory does.
#include "metadata/bytesource.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace {

using metadata::FileSource;
using metadata::MemorySource;
using testsupport::TempDir;

// Bytes that differ from their neighbours, so a piece from the wrong offset shows.
std::string numbered(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return bytes;
}

struct Read {
  std::int64_t pos;
  std::size_t count;
};

// Pieces up to, and one byte across, every edge of the head, a window and the
// tail, in an order that moves back and forth as the readers do.
std::vector<Read> readsOf(std::int64_t size) {
  constexpr auto head = static_cast<std::int64_t>(FileSource::kHeadBytes);
  constexpr auto tail = static_cast<std::int64_t>(FileSource::kTailBytes);
  constexpr auto window = static_cast<std::int64_t>(FileSource::kWindowBytes);
  constexpr std::size_t all = std::size_t{1} << 20;
  const std::int64_t mid = size / 2;
  const Read pieces[] = {
      {0, 10},
      {head - 10, 10},
      {head - 1, 2},
      {head, 10},
      {mid, 3458},
      {mid + window - 10, 10},
      {mid + window - 9, 10},
      {mid - 1, 2},
      {mid + 100, 500},
      {size - tail - 1, 2},
      {size - tail, 10},
      {size - 128, 128},
      {size - 1, 10},
      {size, 10},
      {size + 7, 10},
      {0, 0},
      {mid, 0},
      {0, all},
      {mid, all},
  };
  std::vector<Read> reads;
  for (const Read& r : pieces) {
    if (r.pos >= 0) reads.push_back(r);
  }
  const std::vector<Read> backwards(reads.rbegin(), reads.rend());
  reads.insert(reads.end(), backwards.begin(), backwards.end());
  return reads;
}

TEST(FileSource, GivesTheBytesMemoryGives) {
  constexpr std::size_t head = FileSource::kHeadBytes;
  constexpr std::size_t tail = FileSource::kTailBytes;
  const std::size_t sizes[] = {
      0, 1, 128, head - 1, head, head + 1, head + tail, head + tail + 1, 3 * head + 17, 200000};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
    TempDir dir;
    const std::string bytes = numbered(size);
    testsupport::writeFile(dir / "f.mp3", bytes);
    // Both ways of opening: by path and from a descriptor opened elsewhere.
    FileSource byPath(dir / "f.mp3");
    FileSource byFd(platform::UniqueFd(::open((dir / "f.mp3").c_str(), O_RDONLY | O_CLOEXEC)),
                    static_cast<std::int64_t>(size));
    MemorySource memory(bytes);
    ASSERT_TRUE(byPath.isOpen());
    ASSERT_TRUE(byFd.isOpen());
    EXPECT_EQ(byPath.size(), memory.size());
    const std::vector<Read> reads = readsOf(static_cast<std::int64_t>(size));
    std::string want;
    std::string got;
    for (const Read& r : reads) {
      SCOPED_TRACE(std::to_string(r.count) + " bytes at " + std::to_string(r.pos));
      ASSERT_TRUE(memory.readAt(r.pos, r.count, want));
      for (FileSource* src : {&byPath, &byFd}) {
        got = "stale";
        ASSERT_TRUE(src->readAt(r.pos, r.count, got));
        ASSERT_EQ(got, want);
      }
    }
  }
}

TEST(FileSource, RefusesWhatItCannotRead) {
  TempDir dir;
  testsupport::writeFile(dir / "f.mp3", "abc");
  std::filesystem::create_directory(dir / "folder");
  std::string out = "stale";
  FileSource file(dir / "f.mp3");
  EXPECT_FALSE(file.readAt(-1, 2, out));
  EXPECT_EQ(out, "");
  FileSource folder(dir / "folder");
  EXPECT_FALSE(folder.isOpen());
  EXPECT_FALSE(folder.readAt(0, 2, out));
  FileSource missing(dir / "missing.mp3");
  EXPECT_FALSE(missing.isOpen());
}

}  // namespace
