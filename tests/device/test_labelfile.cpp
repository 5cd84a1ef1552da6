// The label record byte for byte, the label text format, the playlist name reader and the writer.
#include "device/labelfile.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/labelrenderer.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/guiapp.h"
#include "tests/support/tempdir.h"

namespace {

using device::LabelBitmap;
using device::SubItems;

// Reads a byte as 0 to 255; going through unsigned char stops bytes of 0x80 and up from
// sign-extending. at() throws past the end.
unsigned byteAt(const std::string& record, std::size_t offset) {
  return static_cast<unsigned char>(record.at(offset));
}

// Builds a little-endian value from size bytes (at most 4), lowest byte first: 0x80 then 0x3E
// gives 0x3E80, which is 16000.
std::uint32_t le(const std::string& record, std::size_t offset, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value |= byteAt(record, offset + i) << (8 * i);
  return value;
}

// Checks the half-open range [from, to). It uses operator[], so the caller keeps to within the
// record size.
bool allZero(const std::string& record, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (record[i] != '\0') return false;
  }
  return true;
}

// Every column gets the same 16-bit value; bit y of a column is pixel row y, as
// PixelsLandInTheirBits shows.
LabelBitmap filledBitmap(int width, std::uint16_t column) {
  return {width, std::vector<std::uint16_t>(static_cast<std::size_t>(width), column)};
}

// Sets only the listed sub-items by index; the rest keep SubItems' defaults.
SubItems rowWith(std::initializer_list<std::pair<int, std::string>> items) {
  SubItems sub;
  for (const auto& [index, text] : items) sub[static_cast<std::size_t>(index)] = text;
  return sub;
}

// Pins the track header: byte 1 is 1 and byte 6 is 16. Bytes 8-9 hold file size over duration,
// truncated to 16 bits, and bytes 10-13 the duration. Bytes 64-67 are fixed, then come sample rate
// and bit rate, with the bit-rate sub-item in kbit/s stored times 1000. Worked numbers:
// 4000000/250 = 16000, 70000/1 keeps 70000 & 0xFFFF, and 3000000000/1000 = 3000000 keeps its low
// 16 bits. Text with any non-digit, such as "48000Hz", falls back to the default.
TEST(LabelRecord, TrackFiguresAndFixedBytes) {
  struct Row {
    const char* name;
    SubItems sub;
    std::uint32_t bytesPerSecond, duration, sampleRate, bitRate;
  };
  const Row rows[] = {
      {"empty sub-items take the defaults", {}, 6, 331, 44100, 128000},
      {"4,000,000 bytes in 250 s",
       rowWith({{device::kFileSize, "4000000"},
                {device::kDuration, "250"},
                {device::kBitRate, "128"},
                {device::kSampleRate, "44100"}}),
       16000, 250, 44100, 128000},
      {"text that is not a number takes the default",
       rowWith({{device::kFileSize, "12kB"},
                {device::kDuration, "2:50"},
                {device::kBitRate, "x"},
                {device::kSampleRate, "48000Hz"}}),
       6, 331, 44100, 128000},
      {"a duration of 0 stores 0 bytes per second",
       rowWith({{device::kFileSize, "5000"}, {device::kDuration, "0"}}), 0, 0, 44100, 128000},
      {"the quotient keeps its low 16 bits",
       rowWith({{device::kFileSize, "70000"}, {device::kDuration, "1"}}), 70000 & 0xFFFF, 1, 44100,
       128000},
      {"a file of more than 2 GiB keeps its size",
       rowWith({{device::kFileSize, "3000000000"}, {device::kDuration, "1000"}}), 3000000 & 0xFFFF,
       1000, 44100, 128000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string record = device::encodeTrackLabel(row.sub, {});
    // ASSERT first, so the fixed offsets below stay inside the record.
    ASSERT_EQ(record.size(), device::kLabelRecordSize);
    EXPECT_EQ(byteAt(record, 1), 1U);
    EXPECT_EQ(byteAt(record, 6), 16U);
    EXPECT_EQ(le(record, 8, 2), row.bytesPerSecond);
    EXPECT_EQ(le(record, 10, 4), row.duration);
    EXPECT_EQ(byteAt(record, 64), 1U);
    EXPECT_EQ(byteAt(record, 65), 3U);
    EXPECT_EQ(byteAt(record, 66), 2U);
    EXPECT_EQ(byteAt(record, 67), 0U);
    EXPECT_EQ(le(record, 68, 4), row.sampleRate);
    EXPECT_EQ(le(record, 72, 4), row.bitRate);
    EXPECT_EQ(byteAt(record, 0) | byteAt(record, 2) | byteAt(record, 3) | byteAt(record, 5) |
                  byteAt(record, 7),
              0U);
    // The gaps between the fixed fields stay zero; text fields begin at 192.
    EXPECT_TRUE(allZero(record, 14, 64));
    EXPECT_TRUE(allZero(record, 76, 192));
  }
}

// 16000 is 0x3E80, stored as 0x80 at byte 8 and 0x3E at byte 9.
TEST(LabelRecord, WorkedExampleStoresBytesPerSecondLowByteFirst) {
  const auto record = device::encodeTrackLabel(
      rowWith({{device::kFileSize, "4000000"}, {device::kDuration, "250"}}), {});
  EXPECT_EQ(byteAt(record, 8), 0x80U);
  EXPECT_EQ(byteAt(record, 9), 0x3EU);
}

// The title field is bytes 192-271. A shorter text is zero-padded, and 80 or more bytes fill it
// with no terminator, cut by byte count, not by character.
TEST(LabelRecord, TextFieldsAreCutAt80Bytes) {
  const std::string title79(79, 'T');
  const std::string title100 = std::string(80, 'L') + std::string(20, 'X');
  // A double-byte character straddling byte 80 is cut in the middle.
  const std::string straddling = std::string(79, 'a') + "\x8c\xf5";

  struct Row {
    const char* name;
    std::string title;
    std::string field;  // the 80 bytes expected at 192
  };
  const Row rows[] = {
      {"79 bytes end with a zero", title79, title79 + std::string(1, '\0')},
      {"100 bytes fill the field without a zero", title100, std::string(80, 'L')},
      {"a character cut at the edge", straddling, std::string(79, 'a') + "\x8c"},
      {"empty", "", std::string(80, '\0')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto record = device::encodeTrackLabel(
        rowWith({{device::kTitle, row.title}, {device::kArtist, "artist"}}), {});
    EXPECT_EQ(record.substr(192, 80), row.field);
    // The overlong title does not spill into the artist field that starts at 272.
    EXPECT_EQ(record.substr(272, 7), std::string("artist\0", 7));
    // Byte 1 still being 1 shows that text writing leaves the header alone.
    EXPECT_EQ(byteAt(record, 1), 1U) << "bytes before the field stay";
  }
}

// Title, artist, album and comment fill the 80-byte fields at 192, 272, 352 and 432. Genre and
// year are not stored, so everything after the comment through 1024 stays zero, including the
// empty bitmap area from 512.
TEST(LabelRecord, FourTextFieldsComeFromTitleArtistAlbumComment) {
  const auto record = device::encodeTrackLabel(rowWith({{device::kTitle, "T"},
                                                        {device::kArtist, "A"},
                                                        {device::kAlbum, "B"},
                                                        {device::kComment, "C"},
                                                        {device::kGenre, "G"},
                                                        {device::kYear, "Y"}}),
                                               {});
  EXPECT_EQ(record[192], 'T');
  EXPECT_EQ(record[272], 'A');
  EXPECT_EQ(record[352], 'B');
  EXPECT_EQ(record[432], 'C');
  EXPECT_TRUE(allZero(record, 193, 272));
  EXPECT_TRUE(allZero(record, 433, 1024));
}

// A text with a full spelling the code page lacks letters of is stored
// transliterated; bytes that say the spelling already, and rows read the
// classic way (no spelling), keep their bytes.
TEST(LabelRecord, TextFieldsSpellWhatTheCodePageLacks) {
  // bytes is the code-page text of the sub-item, and spelling is the UTF-8 put in sub.unicode; an
  // empty spelling is the classic row.
  struct Row {
    const char* name;
    std::string bytes;
    std::string spelling;
    std::string field;
  };
  const Row rows[] = {
      {"\"?\" for a letter CP932 lacks", "Fr?n", "Fr\xc3\xa5n", "Fran"},
      {"classic row keeps its \"?\"", "Fr?n", "", "Fr?n"},
      {"CP932 bytes that read as the spelling", "\x98\x61", "\xe5\x92\x8c", "\x98\x61"},
      {"raw bytes of another code page", "Fr\xe5n", "Fr\xc3\xa5n", "Fran"},
      {"Hangul", "??", "\xec\x84\x9c\xec\x9a\xb8", "seoul"},
  };
  for (const Row& row : rows) {
    SubItems sub;
    // Title and comment are set alike so that both the first and the last text field are checked.
    for (const int item : {device::kTitle, device::kComment}) {
      sub[static_cast<std::size_t>(item)] = row.bytes;
      sub.unicode[static_cast<std::size_t>(item)] = row.spelling;
    }
    const device::LabelRecord record = device::decodeLabelRecord(device::encodeTrackLabel(sub, {}));
    EXPECT_EQ(record.texts[0], row.field) << row.name;
    EXPECT_EQ(record.texts[3], row.field) << row.name;
  }
}

// A playlist label puts the bitmap width in byte 4 and the name at 192. Unlike a track label, byte
// 1 and the rest of the header stay zero. The name is zero-padded up to 512 and read back whole; a
// 100-byte name keeps only 80 bytes.
TEST(LabelRecord, PlaylistLabelHoldsOnlyNameAndBitmap) {
  const std::string name = "\x83\x7d\x83\x43 list";  // "マイ list" in CP932
  const auto record = device::encodePlaylistLabel(name, filledBitmap(3, 0x0101));
  ASSERT_EQ(record.size(), device::kLabelRecordSize);
  EXPECT_EQ(byteAt(record, 4), 3U);
  EXPECT_TRUE(allZero(record, 0, 4));
  EXPECT_TRUE(allZero(record, 5, 192));
  EXPECT_EQ(record.substr(192, name.size()), name);
  EXPECT_TRUE(allZero(record, 192 + name.size(), 512));
  EXPECT_EQ(device::playlistNameFromLabel(record), name);

  const std::string longName(100, 'N');
  EXPECT_EQ(device::playlistNameFromLabel(device::encodePlaylistLabel(longName, {})),
            std::string(80, 'N'));
}

// The width is one byte at offset 4, clipped at 255 rather than wrapped, so 256 stores 255, not 0.
// The bitmap takes 2*W bytes from 512, so 255 columns end at byte 1022, inside the record.
TEST(LabelRecord, BitmapRunsAndWidth) {
  struct Row {
    const char* name;
    LabelBitmap bitmap;
    unsigned storedWidth;
  };
  const Row rows[] = {
      {"width 0", {}, 0},
      {"width 1", filledBitmap(1, 0xFFFF), 1},
      {"width 255", filledBitmap(255, 0xFFFF), 255},
      {"width 300 keeps 255 columns", filledBitmap(300, 0xFFFF), 255},
      {"width 256 keeps 255 columns", filledBitmap(256, 0xFFFF), 255},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto record = device::encodePlaylistLabel("p", row.bitmap);
    const std::size_t w = row.storedWidth;
    EXPECT_EQ(byteAt(record, 4), w);
    // Columns of 0xFFFF make every bitmap byte 0xFF.
    for (std::size_t x = 0; x < 2 * w; ++x) ASSERT_EQ(byteAt(record, 512 + x), 0xFFU) << x;
    EXPECT_TRUE(allZero(record, 512 + 2 * w, 1024));
  }
}

// Pixel (x, y) goes to byte 512 + x with bit 1 << y for rows 0-7, and to 512 + W + x with bit 1 <<
// (y - 8) for rows 8-15. With W = 10, (3, 8) lands at 512 + 13, bit 0x01.
TEST(LabelRecord, PixelsLandInTheirBits) {
  struct Row {
    const char* name;
    int x, y;
    std::size_t offset;  // from 512, with W = 10
    unsigned bit;
  };
  const Row rows[] = {
      {"row 0", 3, 0, 3, 0x01},       {"row 7", 3, 7, 3, 0x80},
      {"row 8", 3, 8, 10 + 3, 0x01},  {"row 15", 3, 15, 10 + 3, 0x80},
      {"last column", 9, 2, 9, 0x04},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LabelBitmap bitmap = filledBitmap(10, 0);
    bitmap.columns[static_cast<std::size_t>(row.x)] = static_cast<std::uint16_t>(1U << row.y);
    const auto record = device::encodePlaylistLabel("p", bitmap);
    // All 2*W bytes are checked, so exactly one bit is set.
    for (std::size_t i = 0; i < 20; ++i) {
      EXPECT_EQ(byteAt(record, 512 + i), i == row.offset ? row.bit : 0U) << "byte 512+" << i;
    }
    EXPECT_EQ(device::decodeLabelRecord(record).bitmap.columns, bitmap.columns);
  }
}

// A full round trip: the bit rate "192" comes back as 192000, and the two bitmap columns return
// unchanged.
TEST(LabelRecord, DecodeReadsBackWhatEncodeWrote) {
  const auto sub = rowWith({{device::kTitle, "Title"},
                            {device::kArtist, "Artist"},
                            {device::kAlbum, "Album"},
                            {device::kComment, "Comment"},
                            {device::kFileSize, "4000000"},
                            {device::kDuration, "250"},
                            {device::kBitRate, "192"},
                            {device::kSampleRate, "48000"}});
  const auto label =
      device::decodeLabelRecord(device::encodeTrackLabel(sub, filledBitmap(2, 0x1234)));
  EXPECT_TRUE(label.track);
  EXPECT_EQ(label.bytesPerSecond, 16000U);
  EXPECT_EQ(label.duration, 250U);
  EXPECT_EQ(label.sampleRate, 48000U);
  EXPECT_EQ(label.bitRate, 192000U);
  EXPECT_EQ(label.texts, (std::array<std::string, 4>{"Title", "Artist", "Album", "Comment"}));
  EXPECT_EQ(label.bitmap.width, 2);
  EXPECT_EQ(label.bitmap.columns, (std::vector<std::uint16_t>{0x1234, 0x1234}));
  // An empty record does not decode as a track.
  EXPECT_FALSE(device::decodeLabelRecord("").track);
}

// The size a check holds a track's file to: never more than the file had.
TEST(LabelRecord, LabelledFileSizeIsALowerBoundOrNone) {
  // least is bytes per second times duration, as the label stores them. For example, 1668/331
  // truncates to 5, and 5 * 331 = 1655; 1000000/1 keeps 16960, times 1. With neither value given
  // the result is nullopt, not a figure from the defaults.
  struct Row {
    const char* fileSize;
    const char* duration;
    std::optional<std::int64_t> least;
  } rows[] = {{"4801", "10", 4800},                 // 480 bytes per second, rounded down
              {"1668", "", 1655},                   // no length: 331 s stand in
              {"", "", std::nullopt},               // nothing known
              {"1000000", "1", 1000000 & 0xFFFF}};  // only the low 16 bits are stored
  for (const Row& row : rows) {
    device::SubItems sub;
    sub[device::kFileSize] = row.fileSize;
    sub[device::kDuration] = row.duration;
    const auto record = device::decodeLabelRecord(device::encodeTrackLabel(sub, {}));
    EXPECT_EQ(device::labelledFileSize(record), row.least) << row.fileSize << "/" << row.duration;
  }
  // A playlist label gives no size at all.
  const auto playlist = device::decodeLabelRecord(device::encodePlaylistLabel("Mix", {}));
  EXPECT_EQ(device::labelledFileSize(playlist), std::nullopt);
}

// Reads from byte 192 up to the first zero, the end of the data, or byte 1024, whichever comes
// first. Bytes past 1024 are ignored, and data shorter than 193 bytes gives an empty name.
TEST(PlaylistNameFromLabel, ReadsUpToTheFirstZero) {
  std::string full(1024, '\0');
  full.replace(192, 3, "ABC");
  std::string unterminated(1024, 'Z');
  std::string shortFile(200, '\0');
  shortFile.replace(192, 8, "12345678");
  struct Row {
    const char* name;
    std::string record;
    std::string expected;
  };
  const Row rows[] = {
      {"ABC then zeros", full, "ABC"},
      {"no zero runs to byte 1024", unterminated + "tail", std::string(1024 - 192, 'Z')},
      {"a 200-byte file ends the name", shortFile, "12345678"},
      {"a file that ends before 192", std::string(100, 'x'), ""},
      {"empty", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(device::playlistNameFromLabel(row.record), row.expected);
  }
}

// %1 is the artist, %2 the album, %4 the title, %G the genre and %Y the year. %3 is the track
// number as given, and %7 pads it to two digits, with empty staying empty. %% is a literal
// percent. Any other letter or digit after % is written without the %, and a trailing lone % is
// dropped.
TEST(BuildLabelText, Placeholders) {
  struct Row {
    const char* format;
    const char* trackNumber;
    const char* expected;
  };
  const Row rows[] = {
      {"%7. %4", "3", "03. T"},
      {"%7. %4", "12", "12. T"},
      {"%7. %4", "", ". T"},
      {"%3-%1", "3", "3-A"},
      {"100%%", "9", "100%"},
      {"%x%1", "9", "xA"},
      {"abc%", "9", "abc"},
      {"%1 - %4", "9", "A - T"},
      {"%2|%G|%Y", "9", "B|Rock|1999"},
      {"%g%y%5%0%8%9", "9", "gy5089"},
      {"%%1", "9", "%1"},
      {"%%%1", "9", "%A"},
      {"%", "9", ""},
      {"", "9", ""},
  };
  const auto sub = rowWith({{device::kTitle, "T"},
                            {device::kArtist, "A"},
                            {device::kAlbum, "B"},
                            {device::kGenre, "Rock"},
                            {device::kYear, "1999"}});
  for (const Row& row : rows) {
    // Copied per row so that one row's track number does not carry into the next.
    auto withNumber = sub;
    withNumber[device::kTrackNumber] = row.trackNumber;
    EXPECT_EQ(device::buildLabelText(row.format, withNumber), row.expected)
        << "format '" << row.format << "', track number '" << row.trackNumber << "'";
  }
}

TEST(BuildLabelText, ShiftJisPassesThrough) {
  // "曲%1" with 曲 = 0x8B 0xC8; "ソ" = 0x83 0x5C has a backslash as its
  // second byte, "%" never appears there.
  const auto sub = rowWith({{device::kArtist, "\x83\x5c\x83\x6d"}, {device::kTitle, "\x8c\xf5"}});
  EXPECT_EQ(device::buildLabelText("\x8b\xc8%1 - %4", sub), "\x8b\xc8\x83\x5c\x83\x6d - \x8c\xf5");
}

// A non-empty name makes WriteLabelFile write a playlist label. The old 2000-byte file ends up
// exactly kLabelRecordSize long, byte 1 stays zero, and a nonzero width shows the name was drawn
// with the font.
TEST(WriteLabelFile, PlaylistLabelReadsBack) {
  testsupport::TempDir dir;
  const auto path = dir / "LIST001.inf";
  testsupport::writeFile(path, std::string(2000, 'x'));  // replaced, not patched
  ASSERT_TRUE(device::WriteLabelFile(path, "Drive mix", {}, "%1 - %4", device::LabelFont{}));
  const std::string record = testsupport::readFile(path);
  ASSERT_EQ(record.size(), device::kLabelRecordSize);
  EXPECT_EQ(device::playlistNameFromLabel(record), "Drive mix");
  EXPECT_EQ(byteAt(record, 1), 0U);
  EXPECT_GT(byteAt(record, 4), 0U) << "the name is rendered";
}

// With an empty name, the file is byte for byte encodeTrackLabel of the sub-items, with the bitmap
// rendered from buildLabelText of the format.
TEST(WriteLabelFile, TrackLabelUsesTheFormat) {
  testsupport::TempDir dir;
  const auto path = dir / "TRACK001.MP3";
  const auto sub = rowWith({{device::kTitle, "Song"}, {device::kArtist, "Band"}});
  ASSERT_TRUE(device::WriteLabelFile(path, "", sub, "%1 - %4", device::LabelFont{}));
  const std::string record = testsupport::readFile(path);
  ASSERT_EQ(record.size(), device::kLabelRecordSize);
  const auto expected = device::encodeTrackLabel(
      sub, device::renderLabel(device::buildLabelText("%1 - %4", sub), device::LabelFont{}));
  EXPECT_EQ(record, expected);
  EXPECT_GT(byteAt(record, 4), 0U);
}

using testsupport::FileSizeLimit;

// A rewrite that cannot be completed leaves the old label intact and the folder with one entry, so
// nothing created during the attempt remains.
TEST(WriteLabelFile, FailedRewriteKeepsTheOldLabel) {
  testsupport::TempDir dir;
  const auto path = dir / "LIST001.inf";
  ASSERT_TRUE(device::WriteLabelFile(path, "Old name", {}, "%1 - %4", device::LabelFont{}));
  const std::string old = testsupport::readFile(path);
  {
    // The limit is below the 1024-byte record and is scoped to end before the old label is read
    // back.
    const FileSizeLimit limit(100);
    EXPECT_FALSE(device::WriteLabelFile(path, "New name", {}, "%1 - %4", device::LabelFont{}));
  }
  EXPECT_EQ(testsupport::readFile(path), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
      << "a temporary file was left";
}

// A missing parent folder makes the write fail, and no file is created.
TEST(WriteLabelFile, FailureIsReportedAndLeavesNoFile) {
  testsupport::TempDir dir;
  const auto path = dir / "missing-folder" / "TRACK001.MP3";
  EXPECT_FALSE(device::WriteLabelFile(path, "", {}, "%1 - %4", device::LabelFont{}));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
