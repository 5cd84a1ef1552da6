// The reload the program runs: one stored row per line of the track index.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ops/workspace.h"
#include "ops/workspacestate.h"
#include "tests/tracks/trackfixture.h"

namespace {

using trackstest::PlayerDrive;

// Twenty MPEG-1 layer III frames, 128 kbit/s, 44.1 kHz (417 bytes each).
std::string mp3Frames() {
  // Each frame is the four header bytes padded with zeros to 417 bytes, so twenty frames make 20 ×
  // 417 = 8340 bytes. This is the size that ColumnsComeFromTheTrackFileOnly expects in the file
  // size column.
  std::string frame("\xff\xfb\x90\x00", 4);
  frame.resize(417, '\0');
  std::string out;
  for (int i = 0; i < 20; ++i) out += frame;
  return out;
}

// One reload case has three parts: the H2.PL text to write, or nullptr to leave the drive without
// an index, and the captions expected in row order.
struct LoadCase {
  const char* what;
  const char* index;
  std::vector<std::string> captions;
};

TEST(ReloadTrackIndex, RowsInIndexOrder) {
  // In the case without a final line end, the expected captions show the reader dropping one
  // character at the end of each line. The unterminated last line therefore loses its real last
  // letter, and TRACK001.MP3 comes back as TRACK001.MP.
  const LoadCase cases[] = {
      {"two tracks", "2\nTRACK001.MP3\nTRACK002.MP3\n", {"TRACK001.MP3", "TRACK002.MP3"}},
      {"no index", nullptr, {}},
      {"empty index", "0\n", {}},
      {"last line without line end loses a character",
       "2\nTRACK002.MP3\nTRACK001.MP3",
       {"TRACK002.MP3", "TRACK001.MP"}},
      {"missing and hostile names still show",
       "3\nTRACK009.MP3\n..\\..\\x\n/etc/passwd\n",
       {"TRACK009.MP3", "..\\..\\x", "/etc/passwd"}},
  };
  // Each case gets a fresh drive, so no case sees another's H2.PL. Both track files exist in every
  // case, so the rows must follow the index lines and not the MUSIC folder, including the empty
  // and missing index cases, which give no rows.
  for (const LoadCase& c : cases) {
    PlayerDrive d;
    d.put("MUSIC/TRACK001.MP3", mp3Frames());
    d.put("MUSIC/TRACK002.MP3", mp3Frames());
    if (c.index != nullptr) d.put("H2.PL", c.index);
    const tracks::Rows rows = ops::loadWorkspace(d.drive()).tracks;
    std::vector<std::string> captions;
    for (const auto& r : rows) {
      captions.push_back(r.caption);
      // Every reloaded row, even one naming no real file, is expected to show the stored marker,
      // key 0 and no selection.
      EXPECT_EQ(r.sub[device::kStatus], device::kStoredMarker) << c.what;
      EXPECT_EQ(r.key, 0) << c.what;
      EXPECT_FALSE(r.selected) << c.what;
    }
    EXPECT_EQ(captions, c.captions) << c.what;
  }
}

TEST(ReloadTrackIndex, ColumnsComeFromTheTrackFileOnly) {
  PlayerDrive d;
  // The index says TRACK001.MP3 but only a lower-case file exists. Size and sample rate are still
  // filled, so the lookup is expected to match names regardless of case.
  d.put("music/track001.mp3", mp3Frames());  // another system's case
  d.put("H2.PL", "2\nTRACK001.MP3\nTRACK009.MP3\n");
  const tracks::Rows rows = ops::loadWorkspace(d.drive()).tracks;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].sub[device::kFileSize], std::to_string(20 * 417));
  EXPECT_EQ(rows[0].sub[device::kSampleRate], "44100");
  EXPECT_EQ(rows[0].sub[device::kTitle], "TRACK001") << "without tags, the name in the index";
  // TRACK009.MP3 has no file, so all twelve sub-items except the status column must stay empty.
  for (int i = 0; i < 12; ++i) {
    if (i == device::kStatus) continue;
    EXPECT_EQ(rows[1].sub[i], "") << "missing track, sub-item " << i;
  }
}

TEST(ReloadTrackIndex, SpecialFilesAreNotRead) {
  PlayerDrive d;
  d.put("H2.PL", "1\nTRACK001.MP3\n");
  ASSERT_TRUE(std::filesystem::create_directories(d.root() / "MUSIC") ||
              std::filesystem::is_directory(d.root() / "MUSIC"));
  // Opening a fifo for reading would wait for a writer forever.
  ASSERT_EQ(::mkfifo((d.root() / "MUSIC/TRACK001.MP3").c_str(), 0644), 0);
  const tracks::Rows rows = ops::loadWorkspace(d.drive()).tracks;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].sub[device::kFileSize], "");
}

}  // namespace
