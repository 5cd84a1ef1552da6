// Properties of rendered labels that hold for any installed font.
#include "device/labelrenderer.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRawFont>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "device/labelfile.h"
#include "device/subitems.h"
#include "platform/codepage.h"
#include "tests/support/guiapp.h"
#include "tests/support/tempdir.h"

namespace {

using device::LabelBitmap;
using device::LabelFont;

// A null face leaves the LabelFont's face at its default, which is how the table reaches the
// default face; the two flags are copied as given.
LabelFont fontOf(const char* face, bool bold = false, bool italic = false) {
  LabelFont font;
  if (face != nullptr) font.face = face;
  font.bold = bold;
  font.italic = italic;
  return font;
}

// One case of the font table: a name shown by SCOPED_TRACE and the font that every test renders
// with.
struct FontRow {
  const char* name;
  LabelFont font;
};

// The default Japanese face (a whole-size cell through its stand-in), a face
// that needs a fractional size, a styled one, and one that does not exist.
std::vector<FontRow> fonts() {
  return {
      {"default face", fontOf(nullptr)},
      {"DejaVu Sans", fontOf("DejaVu Sans")},
      {"DejaVu Serif bold italic", fontOf("DejaVu Serif", true, true)},
      {"MS PGothic bold", fontOf("MS PGothic", true)},
      {"a face nobody has", fontOf("No Such Face 1234")},
  };
}

// Texts go to the renderer as CP932 bytes: an ASCII line with descenders and digits, and a line of
// double-byte characters. The trace converts them to UTF-8 only for its message.
const char* const kTexts[] = {
    "Hello, World gjpqy 0123",
    "\x89\x46\x91\xbd\x93\x63\x83\x71\x83\x4a\x83\x8b - \x8c\xf5",  // 宇多田ヒカル - 光
};

// Counts the lit pixels in one pixel row: bit `row` of each column word is that row's pixel, so
// row 0 is the lowest bit. For columns {0b0110, 0b0010}, row 1 gives 2 and row 2 gives 1.
int inkIn(const LabelBitmap& bitmap, int row) {
  int count = 0;
  for (const auto column : bitmap.columns) count += (column >> row) & 1;
  return count;
}

// Whole pixel sizes must fill the 12-pixel cell exactly; a fractional size may fall short by less
// than 0.1, but no face may go past 12.
TEST(LabelRenderer, CellIsTwelvePixels) {
  for (const auto& row : fonts()) {
    SCOPED_TRACE(row.name);
    const auto cell = device::labelCellMetrics(row.font);
    EXPECT_GT(cell.pixelSize, 0);
    EXPECT_LE(cell.ascent + cell.descent, 12.0);
    if (cell.fractional) {
      EXPECT_GT(cell.ascent + cell.descent, 11.9);
    } else {
      EXPECT_EQ(cell.ascent + cell.descent, 12.0);
    }
  }
}

TEST(LabelRenderer, DefaultFaceIsTheJapaneseStandInAtEleven) {
  const QFont standIn(QStringLiteral("IPAPGothic"));
  // QFontInfo reports the family actually matched, so a different name means the system
  // substituted another face and the size check would measure the wrong one.
  if (QFontInfo(standIn).family() != QStringLiteral("IPAPGothic")) {
    GTEST_SKIP() << "IPA PGothic is not installed";
  }
  const auto cell = device::labelCellMetrics(LabelFont{});
  EXPECT_FALSE(cell.fractional);
  EXPECT_EQ(cell.pixelSize, 11.0);
}

TEST(LabelRenderer, OrdinaryTextStaysInsideTheCell) {
  for (const auto& row : fonts()) {
    for (const char* text : kTexts) {
      SCOPED_TRACE(std::string(row.name) + ": " + platform::cp932ToUtf8(text));
      const auto bitmap = device::renderLabel(text, row.font);
      ASSERT_GT(bitmap.width, 0);
      ASSERT_EQ(bitmap.columns.size(), static_cast<std::size_t>(bitmap.width));
      // Rows 0, 1, 14 and 15 are the margin above and below the cell in rows 2 through 13; ink
      // there means a glyph overflowed the cell.
      for (const int empty : {0, 1, 14, 15}) EXPECT_EQ(inkIn(bitmap, empty), 0) << "row " << empty;
      int ink = 0;
      for (int y = 2; y < 14; ++y) ink += inkIn(bitmap, y);
      // More than 20 lit pixels inside the cell rules out a blank bitmap that would pass the
      // margin check trivially.
      EXPECT_GT(ink, 20) << "the text shows";
    }
  }
}

// Rendering must be deterministic: two renders of the same text and font give the same width and
// the same column words.
TEST(LabelRenderer, SameTextSameBits) {
  for (const auto& row : fonts()) {
    SCOPED_TRACE(row.name);
    const auto first = device::renderLabel(kTexts[1], row.font);
    const auto second = device::renderLabel(kTexts[1], row.font);
    EXPECT_EQ(first.width, second.width);
    EXPECT_EQ(first.columns, second.columns);
  }
}

// The advance width, measured here on our own from the cell's size.
double advanceWidth(const QString& text, const LabelFont& label) {
  // Rebuilds both sizing paths independently. Whole sizes use QFontMetrics at that integer pixel
  // size. Fractional sizes load a raw font at the floored size, rescale it to the exact size, sum
  // the glyph advances and round, so 97.6 pixels of advance gives 98 columns.
  const auto cell = device::labelCellMetrics(label);
  QFont font(QString::fromUtf8(label.face));
  font.setBold(label.bold);
  font.setItalic(label.italic);
  font.setStyleStrategy(QFont::NoAntialias);
  if (!cell.fractional) {
    font.setPixelSize(static_cast<int>(cell.pixelSize));
    return QFontMetrics(font).horizontalAdvance(text);
  }
  font.setPixelSize(static_cast<int>(std::floor(cell.pixelSize)));
  QRawFont raw = QRawFont::fromFont(font);
  raw.setPixelSize(cell.pixelSize);
  double width = 0;
  for (const auto& advance : raw.advancesForGlyphIndexes(raw.glyphIndexesForString(text))) {
    width += advance.x();
  }
  return std::round(width);
}

TEST(LabelRenderer, WidthIsTheAdvanceWidth) {
  const char* const text = "Label width 42";  // glyphs every listed face has
  for (const auto& row : fonts()) {
    SCOPED_TRACE(row.name);
    const auto bitmap = device::renderLabel(text, row.font);
    EXPECT_EQ(bitmap.width, advanceWidth(QString::fromUtf8(text), row.font));
  }
}

TEST(LabelRenderer, WidthEdges) {
  struct Row {
    const char* name;
    std::string text;
    int minWidth, maxWidth;
  };
  // Per-case width limits: empty text has no columns, a space advances without ink, and 200 wide
  // glyphs overrun the 255-column cap and must stop exactly there.
  const Row rows[] = {
      {"empty text", "", 0, 0},
      {"one space has an advance but no ink", " ", 1, 8},
      {"a long text is clipped to 255 columns", std::string(200, 'W'), 255, 255},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto bitmap = device::renderLabel(row.text, LabelFont{});
    EXPECT_GE(bitmap.width, row.minWidth);
    EXPECT_LE(bitmap.width, row.maxWidth);
    // The column count always equals the width, including the empty case where both are zero.
    EXPECT_EQ(bitmap.columns.size(), static_cast<std::size_t>(bitmap.width));
  }
  const auto space = device::renderLabel(" ", LabelFont{});
  for (const auto column : space.columns) EXPECT_EQ(column, 0);
}

TEST(LabelRenderer, JapaneseRendersInALatinFaceThroughFallback) {
  // 光 is not in DejaVu Sans: the glyph comes from another face, not a box.
  const auto latin = device::renderLabel("\x8c\xf5", fontOf("DejaVu Sans"));
  const auto gothic = device::renderLabel("\x8c\xf5", LabelFont{});
  ASSERT_GT(latin.width, 0);
  int ink = 0;
  // Ink is counted over all 16 rows, because only the glyph's presence matters here, not its fit.
  for (int y = 0; y < 16; ++y) ink += inkIn(latin, y);
  EXPECT_GT(ink, 20);
  EXPECT_GE(latin.width, 9) << "a full-width character, not a narrow box";
  EXPECT_GT(gothic.width, 0);
}

// A row read with its full spelling: the bitmap is drawn from the spelling,
// the record's text fields spell in CP932 what it lacks ("Cafe" for "Café").
TEST(LabelRenderer, TrackLabelIsDrawnFromTheFullSpelling) {
  device::SubItems spelled;
  spelled[device::kTitle] = "Caf? D?j? Vu";
  spelled.unicode[device::kTitle] = "Caf\xc3\xa9 D\xc3\xa9j\xc3\xa0 Vu";  // Café Déjà Vu
  spelled[device::kArtist] = "\x98\x61 Artist";                           // 和 Artist
  spelled.unicode[device::kArtist] = "\xe5\x92\x8c Artist";
  spelled[device::kTrackNumber] = "4";
  device::SubItems classic = spelled;
  classic.unicode = {};
  // From the expected string, %7 gives the track number padded to two digits ("4" becomes "04"),
  // %1 the artist and %4 the title; the UTF-8 build takes the unicode spelling where one is set.
  const std::string format = "%7. %1 - %4";
  const std::string direct = "04. \xe5\x92\x8c Artist - Caf\xc3\xa9 D\xc3\xa9j\xc3\xa0 Vu";
  EXPECT_EQ(device::buildLabelTextUtf8(format, spelled), direct);
  // Without spellings, the UTF-8 build must equal the CP932 build converted to UTF-8.
  EXPECT_EQ(device::buildLabelTextUtf8(format, classic),
            platform::cp932ToUtf8(device::buildLabelText(format, classic)));

  testsupport::TempDir dir;
  for (const auto& row : fonts()) {
    SCOPED_TRACE(row.name);
    // Each call overwrites the same file and decodes the record back, so both SubItems variants go
    // through the real writer and reader.
    const auto written = [&](const device::SubItems& sub) {
      const auto path = dir / "TRACK001.MP3";
      EXPECT_TRUE(device::WriteLabelFile(path, "", sub, format, row.font));
      return device::decodeLabelRecord(testsupport::readFile(path));
    };
    const device::LabelRecord unicode = written(spelled);
    const LabelBitmap expected = device::renderLabelUtf8(direct, row.font);
    EXPECT_EQ(unicode.bitmap.width, expected.width);
    EXPECT_EQ(unicode.bitmap.columns, expected.columns);
    // The title field holds an accent-free ASCII form of the spelling instead of the "?" bytes,
    // while the artist keeps its CP932 bytes.
    EXPECT_EQ(unicode.texts[0], "Cafe Deja Vu");
    EXPECT_EQ(unicode.texts[1], "\x98\x61 Artist");
    // Without spellings the bytes are drawn, "?" and all, as they always were.
    const device::LabelRecord bytes = written(classic);
    EXPECT_EQ(bytes.texts[0], "Caf? D?j? Vu");
    EXPECT_EQ(bytes.bitmap.columns,
              device::renderLabel(device::buildLabelText(format, classic), row.font).columns);
    // The two bitmaps must differ, which shows that the spellings reached the renderer.
    EXPECT_NE(bytes.bitmap.columns, unicode.bitmap.columns);
  }
}

TEST(LabelRenderer, StylesChangeTheBits) {
  const char* const text = "Style";
  const auto plain = device::renderLabel(text, fontOf("DejaVu Sans"));
  const auto bold = device::renderLabel(text, fontOf("DejaVu Sans", true));
  LabelFont underlined = fontOf("DejaVu Sans");
  underlined.underline = true;
  const auto under = device::renderLabel(text, underlined);
  EXPECT_NE(plain.columns, bold.columns);
  EXPECT_NE(plain.columns, under.columns);
  // The underline adds ink, but that ink must stay between rows 2 and 13.
  for (const int empty : {0, 1, 14, 15}) EXPECT_EQ(inkIn(under, empty), 0) << "row " << empty;
}

}  // namespace
