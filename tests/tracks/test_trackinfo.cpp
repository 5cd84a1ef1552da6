// The track summary: which of file name, stream, ID3v1 and ID3v2 fills each sub-item.
#include "tracks/trackinfo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "device/subitems.h"
#include "platform/codepage.h"
#include "tests/metadata/mp3bytes.h"
#include "tests/support/tempdir.h"

namespace {

using device::SubItems;
using mp3bytes::frameV3;
using mp3bytes::text;
namespace fs = std::filesystem;

// 20 frames of 128 kbit/s: 8340 bytes, 0.52 s.
const std::string kStream = mp3bytes::frames(20);

// kClassic leaves every unicode sub-item empty and kUnicode fills them, as Precedence checks; both
// pass CP932 as the code page.
const metadata::TagOptions kClassic{false, "CP932"};
const metadata::TagOptions kUnicode{true, "CP932"};

// Seeds the status sub-item with the pending marker and checks it is unchanged after the read.
// That is why every expected row below carries kPendingMarker at index 7, and why any write to
// that sub-item by ReadTrackInfo fails the test.
SubItems summarise(const fs::path& file, const metadata::TagOptions& options = kClassic) {
  SubItems sub;
  sub[device::kStatus] = device::kPendingMarker;
  tracks::ReadTrackInfo(sub, file, options);
  EXPECT_EQ(sub[device::kStatus], device::kPendingMarker) << "sub-item 7 is not ours";
  return sub;
}

// When TRACKDECK_SOURCE_DIR is unset, the EXPECT records a failure and the path falls back to the
// current directory instead of being built from a null pointer.
fs::path fixture(const char* name) {
  const char* source = std::getenv("TRACKDECK_SOURCE_DIR");
  EXPECT_NE(source, nullptr);
  return fs::path(source ? source : ".") / "tests" / "fixtures" / name;
}

// Each row gives one file's bytes and the twelve sub-items a classic read must produce; its
// unicode list then overrides some of them for the Unicode read. Sizes count every byte: 8340 for
// the stream alone, and 8468 once the 128-byte ID3v1 tag follows it. The 0.52 s stream shows a
// duration of 0, and a track byte of 0 leaves the track sub-item empty.
TEST(TrackInfo, Precedence) {
  // Title A, album B, track byte 0 and genre byte 17, which shows as Rock.
  const std::string v1 = mp3bytes::id3v1("A", "B", 0, 17);
  // In the classic read an ID3v2 tag empties the ID3v1 title, album and genre but keeps its track
  // number, and a title of spaces shows empty. The Unicode read instead keeps the ID3v1 text, or
  // the file name as title, wherever the ID3v2 tag gives nothing usable.
  struct Row {
    const char* name;
    std::string bytes;
    SubItems expected;
    // Sub-items the Unicode read fills otherwise: an empty ID3v2 text keeps the ID3v1 one.
    std::vector<std::pair<int, std::string>> unicode = {};
  } rows[] = {
      {"no tags",
       kStream,
       {"song", "", "", "8340", "", "", "", device::kPendingMarker, "0", "128", "", "44100"}},
      {"ID3v1 with track byte 0",
       kStream + v1,
       {"A", "", "B", "8468", "", "", "Rock", device::kPendingMarker, "0", "128", "", "44100"}},
      {"ID3v2 title, no album, empties the ID3v1 album",
       mp3bytes::id3v2(3, frameV3("TIT2", text("C"))) + kStream + v1,
       {"C", "", "", "8490", "", "", "", device::kPendingMarker, "0", "128", "", "44100"},
       {{device::kAlbum, "B"}, {device::kGenre, "Rock"}}},
      {"ID3v1 track kept when ID3v2 has none",
       mp3bytes::id3v2(3, frameV3("TALB", text("Album"))) + kStream + mp3bytes::id3v1("A", "B", 5),
       {"", "", "Album", "8494", "5", "", "", device::kPendingMarker, "0", "128", "", "44100"},
       {{device::kTitle, "A"}}},
      {"ID3v2 track wins",
       mp3bytes::id3v2(3, frameV3("TRCK", text("2/9")) + frameV3("TYER", text("2001")) +
                              frameV3("COMM", std::string("\0eng\0Hi", 7))) +
           kStream + mp3bytes::id3v1("A", "B", 5),
       {"", "", "", "8524", "2", "2001", "", device::kPendingMarker, "0", "128", "Hi", "44100"},
       {{device::kTitle, "A"}, {device::kAlbum, "B"}}},
      {"ID3v2 title of spaces only",
       mp3bytes::id3v2(3, frameV3("TIT2", text("   "))) + kStream,
       {"", "", "", "8364", "", "", "", device::kPendingMarker, "0", "128", "", "44100"},
       {{device::kTitle, "song"}}},
  };
  // Every row is written to the same song.mp3, which is why an untagged file is titled song.
  testsupport::TempDir dir;
  for (const Row& row : rows) {
    const fs::path file = dir / "song.mp3";
    testsupport::writeFile(file, row.bytes);
    const SubItems classic = summarise(file, kClassic);
    SubItems expected = row.expected;
    // Besides matching the byte sub-items, the classic read must leave every unicode sub-item
    // empty.
    for (std::size_t i = 0; i < classic.size(); ++i) {
      EXPECT_EQ(classic[i], expected[i]) << "classic, " << row.name << ", sub-item " << i;
      EXPECT_EQ(classic.unicode[i], "") << "classic, " << row.name << ", sub-item " << i;
    }
    for (const auto& [item, text] : row.unicode) expected[static_cast<std::size_t>(item)] = text;
    const SubItems unicode = summarise(file, kUnicode);
    for (std::size_t i = 0; i < unicode.size(); ++i) {
      EXPECT_EQ(unicode[i], expected[i]) << "unicode, " << row.name << ", sub-item " << i;
      // The Unicode read's shown text must be the UTF-8 spelling of the expected CP932 bytes, so
      // the byte sub-items stay CP932 in this setting too.
      EXPECT_EQ(device::shownText(unicode, i), platform::cp932ToUtf8(expected[i]))
          << "unicode, " << row.name << ", sub-item " << i;
    }
  }
}

// Fixtures tagged by a current tagger, read in each setting: what every text shows
// (title, artist, album, track, year, genre, comment) and the title's bytes.
TEST(TrackInfo, RealWorldTagsInBothSettings) {
  // The same Unicode read as kUnicode but with Windows-1252 as the code page. In the rows it
  // changes only how the ID3v1 album's last byte shows, not the ID3v2 texts.
  const metadata::TagOptions western{true, "CP1252"};
  // titleBytes is the raw title sub-item: characters it cannot hold, such as é or Ü, become '?'
  // there while the shown text keeps them, under either code page.
  struct Row {
    const char* file;
    const char* setting;
    metadata::TagOptions options;
    std::vector<std::string> shown;
    std::string titleBytes;
  } rows[] = {
      {"id3v24_utf8.mp3", "classic", kClassic, {"", "", "", "9", "", "", ""}, ""},
      {"id3v24_utf8.mp3",
       "unicode",
       kUnicode,
       {"Café Déjà Vu", "Ørjan Ålesund", "V1 Album ﾅ", "4", "2019", "Rock", "été ✓"},
       "Caf? D?j? Vu"},
      {"id3v24_utf8.mp3",
       "unicode, Windows-1252",
       western,
       {"Café Déjà Vu", "Ørjan Ålesund", "V1 Album Å", "4", "2019", "Rock", "été ✓"},
       "Caf? D?j? Vu"},
      {"id3v24_utf16be.mp3", "classic", kClassic, {"", "", "", "", "", "", ""}, ""},
      {"id3v24_utf16be.mp3",
       "unicode",
       kUnicode,
       {"Big Endian Café", "Endian Brothers", "Byte Order", "", "", "Remix", "utf-16be text"},
       "Big Endian Caf?"},
      {"id3v23_utf16_be_bom.mp3",
       "classic",
       kClassic,
       {"??戀攀??匀?攀攀?", "?n?c?d? Artist", "", "", "", "?????", "?????攀??愀椀?攀????"},
       "??\x9c\xf6\x9d\xb3??\xfa\x89?\x9d\xb3\x9d\xb3?"},
      {"id3v23_utf16_be_bom.mp3",
       "unicode",
       kUnicode,
       {"Über Sweep", "Ünïcödé Artist", "", "", "", "Electronic", "commentaire été"},
       "?ber Sweep"},
      {"id3v23_comments.mp3",
       "classic",
       kClassic,
       {"Brown Study", "Sine & Br\xee\x92\x9fn", "", "", "", "",
        "00000A1B 00000B2C 00003C4D 00004D5E"},
       "Brown Study"},
      {"id3v23_comments.mp3",
       "unicode, Windows-1252",
       western,
       {"Brown Study", "Sine & Bröwn", "", "", "", "Blues", "the real comment"},
       "Brown Study"},
      {"id3v24_fallbacks.mp3",
       "classic",
       kClassic,
       {"Group Title", "Latin Artist", "", "", "2004", "", ""},
       "Group Title"},
      {"id3v24_fallbacks.mp3",
       "unicode",
       kUnicode,
       {"UTF8 Title", "Latin Artist", "", "", "2004", "Rock", ""},
       "UTF8 Title"},
      {"both_tags.mp3", "classic", kClassic, {"C", "", "", "5", "", "", ""}, "C"},
      {"both_tags.mp3", "unicode", kUnicode, {"C", "V1 Artist", "B", "5", "1990", "Rock", ""}, "C"},
  };
  // The seven texts checked for each row, in the order of Row::shown.
  constexpr device::SubItem kShown[] = {device::kTitle,       device::kArtist, device::kAlbum,
                                        device::kTrackNumber, device::kYear,   device::kGenre,
                                        device::kComment};
  for (const Row& row : rows) {
    const SubItems sub = summarise(fixture(row.file), row.options);
    for (std::size_t i = 0; i < std::size(kShown); ++i) {
      EXPECT_EQ(device::shownText(sub, kShown[i]), row.shown[i])
          << row.file << ", " << row.setting << ", sub-item " << kShown[i];
    }
    EXPECT_EQ(sub[device::kTitle], row.titleBytes) << row.file << ", " << row.setting;
  }
  // The ID3v1 album's bytes are kept whatever code page spells them.
  EXPECT_EQ(summarise(fixture("id3v24_utf8.mp3"), western)[device::kAlbum], "V1 Album \xc5");
}

// Bytes with no MP3 frame still give a title and a size, but no duration, bit rate or sample rate.
// The title is the file name less its last extension, whatever its case: notes.MP3 gives notes,
// a.b.mp3 gives a.b, and plain stays plain. An ID3v2 title still wins, and its tag's bytes count
// in the size: 300 + 27 = 327.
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

// Each path here (a missing file, 100 bytes of x, an 8-frame stream and the directory itself) must
// leave the caller's sub-items as they were: the seeded title survives and no size is written.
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

// The Xing header's totals of 1000 frames and 300000 bytes set both values, not the 6000 bytes on
// disk, which at 128 kbit/s would give 0 s. The bit rate rounds 91.875 up to 92.
TEST(TrackInfo, VariableBitRateShowsTheAverage) {
  testsupport::TempDir dir;
  std::string bytes = mp3bytes::xingFrame(1000, 1000 * 300, "LAME3.92") + mp3bytes::frames(1);
  // The zero padding makes the file longer than the 8-frame stream that the test above cannot
  // analyse.
  bytes.resize(6000, '\0');
  testsupport::writeFile(dir / "vbr.mp3", bytes);
  const SubItems sub = summarise(dir / "vbr.mp3");
  EXPECT_EQ(sub[device::kBitRate], "92");   // 300 x 44100 / 144 / 1000 = 91.875
  EXPECT_EQ(sub[device::kDuration], "26");  // 1000 x 1152 / 44100 = 26.1
}

// A title taken from a non-ASCII file name is stored as CP932 bytes, with '?' for a character
// CP932 lacks or for an invalid UTF-8 byte. The classic read leaves the unicode title empty. The
// Unicode read keeps the same bytes but shows the name's own UTF-8, except for the invalid byte,
// which still shows as '?'.
TEST(TrackInfo, TitleFromANonAsciiNameIsCp932) {
  testsupport::TempDir dir;
  struct Row {
    const char* name;  // UTF-8, without ".mp3"
    std::string bytes;
    std::string unicode;  // its spelling after a Unicode read
  } rows[] = {
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xfa\x96\x7b", "\xE6\x97\xA5\xE6\x9C\xAC"},  // 日本
      {"Caf\xC3\xA9", "Caf?", "Caf\xC3\xA9"},                                        // Café
      {"bad\xFF", "bad?", "bad?"},
  };
  for (const Row& row : rows) {
    const fs::path file = dir / (std::string(row.name) + ".mp3");
    testsupport::writeFile(file, kStream);
    const SubItems classic = summarise(file, kClassic);
    EXPECT_EQ(classic[device::kTitle], row.bytes) << row.name;
    EXPECT_EQ(classic.unicode[device::kTitle], "") << row.name;
    const SubItems unicode = summarise(file, kUnicode);
    EXPECT_EQ(unicode[device::kTitle], row.bytes) << row.name;
    EXPECT_EQ(device::shownText(unicode, device::kTitle), row.unicode) << row.name;
  }
}

TEST(TrackInfo, SizesBeyond2GiB) {
  testsupport::TempDir dir;
  const fs::path file = dir / "huge.mp3";
  testsupport::writeFile(file, kStream);
  // 5 GiB + 3 = 5368709123 bytes, more than a 32-bit size holds.
  constexpr std::int64_t kSize = (std::int64_t{5} << 30) + 3;
  std::error_code ec;
  fs::resize_file(file, static_cast<std::uintmax_t>(kSize), ec);  // sparse
  // Where the file system refuses a file this large, the test is skipped rather than failed.
  if (ec) GTEST_SKIP() << "no sparse 5 GiB file here: " << ec.message();
  const SubItems sub = summarise(file);
  EXPECT_EQ(sub[device::kFileSize], std::to_string(kSize));
  // The duration follows from the size at the stream's 128 kbit/s: 5368709123 × 8 / 128 / 1000 =
  // 335544 s after integer division, a product that needs 64 bits.
  EXPECT_EQ(sub[device::kDuration], std::to_string(kSize * 8 / 128 / 1000));
}

}  // namespace
