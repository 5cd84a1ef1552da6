// The track summary: which of file name, stream, ID3v1 and ID3v2 fills each sub-item.
#include "tracks/trackinfo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "device/subitems.h"
#include "tests/metadata/mp3bytes.h"
#include "tests/support/tempdir.h"

namespace {

using device::SubItems;
using mp3bytes::frameV3;
using mp3bytes::text;
namespace fs = std::filesystem;

// 20 frames of 128 kbit/s: 8340 bytes, 0.52 s.
const std::string kStream = mp3bytes::frames(20);

SubItems summarise(const fs::path& file) {
  SubItems sub;
  sub[device::kStatus] = device::kPendingMarker;
  tracks::ReadTrackInfo(sub, file);
  EXPECT_EQ(sub[device::kStatus], device::kPendingMarker) << "sub-item 7 is not ours";
  return sub;
}

TEST(TrackInfo, Precedence) {
  const std::string v1 = mp3bytes::id3v1("A", "B", 0, 17);
  struct Row {
    const char* name;
    std::string bytes;
    SubItems expected;
  } rows[] = {
      {"no tags",
       kStream,
       {"song", "", "", "8340", "", "", "", device::kPendingMarker, "0", "128", "", "44100"}},
      {"ID3v1 with track byte 0",
       kStream + v1,
       {"A", "", "B", "8468", "", "", "Rock", device::kPendingMarker, "0", "128", "", "44100"}},
      {"ID3v2 title, no album, empties the ID3v1 album",
       mp3bytes::id3v2(3, frameV3("TIT2", text("C"))) + kStream + v1,
       {"C", "", "", "8490", "", "", "", device::kPendingMarker, "0", "128", "", "44100"}},
      {"ID3v1 track kept when ID3v2 has none",
       mp3bytes::id3v2(3, frameV3("TALB", text("Album"))) + kStream + mp3bytes::id3v1("A", "B", 5),
       {"", "", "Album", "8494", "5", "", "", device::kPendingMarker, "0", "128", "", "44100"}},
      {"ID3v2 track wins",
       mp3bytes::id3v2(3, frameV3("TRCK", text("2/9")) + frameV3("TYER", text("2001")) +
                              frameV3("COMM", std::string("\0eng\0Hi", 7))) +
           kStream + mp3bytes::id3v1("A", "B", 5),
       {"", "", "", "8524", "2", "2001", "", device::kPendingMarker, "0", "128", "Hi", "44100"}},
  };
  testsupport::TempDir dir;
  for (const Row& row : rows) {
    const fs::path file = dir / "song.mp3";
    testsupport::writeFile(file, row.bytes);
    const SubItems sub = summarise(file);
    for (std::size_t i = 0; i < sub.size(); ++i) {
      EXPECT_EQ(sub[i], row.expected[i]) << row.name << ", sub-item " << i;
    }
  }
}

TEST(TrackInfo, FilesWithoutAUsableStream) {
  testsupport::TempDir dir;
  struct Row {
    const char* name;
    std::string file;
    std::string bytes;
    std::string title;
    std::string size;
  } rows[] = {
      {"text file", "notes.MP3", std::string(300, 't'), "notes", "300"},
      {"two dots", "a.b.mp3", std::string(300, 't'), "a.b", "300"},
      {"no extension", "plain", std::string(300, 't'), "plain", "300"},
      {"tags but no stream", "x.mp3",
       mp3bytes::id3v2(3, frameV3("TIT2", text("Tagged"))) + std::string(300, 't'), "Tagged",
       "327"},
  };
  for (const Row& row : rows) {
    const fs::path file = dir / row.file;
    testsupport::writeFile(file, row.bytes);
    const SubItems sub = summarise(file);
    EXPECT_EQ(sub[device::kTitle], row.title) << row.name;
    EXPECT_EQ(sub[device::kFileSize], row.size) << row.name;
    for (const auto index : {device::kDuration, device::kBitRate, device::kSampleRate}) {
      EXPECT_EQ(sub[index], "") << row.name << ", sub-item " << index;
    }
  }
}

TEST(TrackInfo, NothingFilledWhenTheFileCannotBeAnalysed) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "short.mp3", std::string(100, 'x'));
  // A valid stream shorter than a block: its tail cannot be read.
  testsupport::writeFile(dir / "tiny.mp3", mp3bytes::frames(8));
  for (const fs::path& file :
       {dir / "missing.mp3", dir / "short.mp3", dir / "tiny.mp3", dir.path()}) {
    SubItems sub;
    sub[device::kTitle] = "kept";
    tracks::ReadTrackInfo(sub, file);
    EXPECT_EQ(sub[device::kTitle], "kept") << file;
    EXPECT_EQ(sub[device::kFileSize], "") << file;
  }
}

TEST(TrackInfo, VariableBitRateShowsTheAverage) {
  testsupport::TempDir dir;
  std::string bytes = mp3bytes::xingFrame(1000, 1000 * 300, "LAME3.92") + mp3bytes::frames(1);
  bytes.resize(6000, '\0');
  testsupport::writeFile(dir / "vbr.mp3", bytes);
  const SubItems sub = summarise(dir / "vbr.mp3");
  EXPECT_EQ(sub[device::kBitRate], "92");   // 300 x 44100 / 144 / 1000 = 91.875
  EXPECT_EQ(sub[device::kDuration], "26");  // 1000 x 1152 / 44100 = 26.1
}

TEST(TrackInfo, TitleFromANonAsciiNameIsCp932) {
  testsupport::TempDir dir;
  const fs::path file = dir / "\xE6\x97\xA5\xE6\x9C\xAC.mp3";  // 日本
  testsupport::writeFile(file, kStream);
  EXPECT_EQ(summarise(file)[device::kTitle], "\x93\xfa\x96\x7b");
}

TEST(TrackInfo, SizesBeyond2GiB) {
  testsupport::TempDir dir;
  const fs::path file = dir / "huge.mp3";
  testsupport::writeFile(file, kStream);
  constexpr std::int64_t kSize = (std::int64_t{5} << 30) + 3;
  std::error_code ec;
  fs::resize_file(file, static_cast<std::uintmax_t>(kSize), ec);  // sparse
  if (ec) GTEST_SKIP() << "no sparse 5 GiB file here: " << ec.message();
  const SubItems sub = summarise(file);
  EXPECT_EQ(sub[device::kFileSize], std::to_string(kSize));
  EXPECT_EQ(sub[device::kDuration], std::to_string(kSize * 8 / 128 / 1000));
}

}  // namespace
