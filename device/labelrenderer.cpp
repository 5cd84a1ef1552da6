// Renders label text into the player's 16-row, one-bit bitmap with Qt's font engine.
#include "device/labelrenderer.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/codepage.h"

namespace device {

namespace {

constexpr int kRows = 16;
constexpr int kCellHeight = 12;
constexpr int kCellTop = 2;
constexpr int kLargestPixelSize = 64;
constexpr QRgb kBackground = 0xFFFF0000;  // pure red: anything else is ink
constexpr double kSizeStep = 1.0 / 64;    // the font engine's unit

// Windows faces a settings file may name, and their installed stand-ins
// (first the full-width Japanese names as stored, then the Latin ones).
constexpr std::array<std::pair<const char*, const char*>, 8> kSubstitutes = {{
    {"\xef\xbc\xad\xef\xbc\xb3 \xef\xbc\xb0\xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf",
     "IPAPGothic"},  // ＭＳ Ｐゴシック
    {"\xef\xbc\xad\xef\xbc\xb3 \xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf",
     "IPAGothic"},  // ＭＳ ゴシック
    {"\xef\xbc\xad\xef\xbc\xb3 \xef\xbc\xb0\xe6\x98\x8e\xe6\x9c\x9d", "IPAPMincho"},  // ＭＳ Ｐ明朝
    {"\xef\xbc\xad\xef\xbc\xb3 \xe6\x98\x8e\xe6\x9c\x9d", "IPAMincho"},  // ＭＳ 明朝
    {"MS PGothic", "IPAPGothic"},
    {"MS Gothic", "IPAGothic"},
    {"MS PMincho", "IPAPMincho"},
    {"MS Mincho", "IPAMincho"},
}};

// The label font at its cell. A face that reaches a cell of exactly 12 at a
// whole pixel size is drawn as a QFont; any other is drawn from raw fonts
// scaled by `scale` from the QFont's size, so that the cell is 12 at most.
struct CellFont {
  QFont font;
  QRawFont raw;  // valid only for a fractional size
  double scale = 1;
  double ascent = 0;
  double descent = 0;
};

QFont styledFont(const LabelFont& label) {
  QFont font;
  font.setFamily(QString::fromUtf8(label.face));
  font.setBold(label.bold);
  font.setItalic(label.italic);
  font.setUnderline(label.underline);
  font.setStrikeOut(label.strikeOut);
  // The player shows one bit per pixel; blended edges would all turn to ink.
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

int cellHeightAt(QFont font, int pixelSize) {
  font.setPixelSize(pixelSize);
  const QFontMetrics metrics(font);
  return metrics.ascent() + metrics.descent();
}

CellFont wholeSizeCell(QFont font, int pixelSize) {
  font.setPixelSize(pixelSize);
  const QFontMetrics metrics(font);
  CellFont cell;
  cell.font = font;
  cell.ascent = metrics.ascent();
  cell.descent = metrics.descent();
  return cell;
}

// From the largest whole size below the cell, grown to a cell of 12.
CellFont fractionalCell(QFont font, int below) {
  font.setPixelSize(below);
  QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid() || raw.ascent() + raw.descent() <= 0) return wholeSizeCell(font, below);
  double size = below * kCellHeight / (raw.ascent() + raw.descent());
  raw.setPixelSize(size);
  // The engine rounds its metrics; step down until the cell fits.
  while (raw.ascent() + raw.descent() > kCellHeight && size > kSizeStep) {
    size -= kSizeStep;
    raw.setPixelSize(size);
  }
  CellFont cell;
  cell.font = font;
  cell.raw = raw;
  cell.scale = size / below;
  cell.ascent = raw.ascent();
  cell.descent = raw.descent();
  return cell;
}

CellFont cellFont(const LabelFont& label) {
  const QFont font = styledFont(label);
  int below = 1;
  for (int size = 1; size <= kLargestPixelSize; ++size) {
    const int height = cellHeightAt(font, size);
    if (height > kCellHeight) break;
    if (height < kCellHeight) {
      below = size;
      continue;
    }
    // Keep the largest whole size of exactly 12.
    int exact = size;
    while (exact < kLargestPixelSize && cellHeightAt(font, exact + 1) == kCellHeight) ++exact;
    return wholeSizeCell(font, exact);
  }
  return fractionalCell(font, below);
}

// The text's glyphs, laid out by Qt (which picks fallback faces for
// characters the face lacks), then rescaled to the cell's fractional size.
// Runs come back in visual order and advance one after another.
QList<QGlyphRun> scaledRuns(const QString& text, const CellFont& cell, double* width) {
  QTextLayout layout(text, cell.font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setNumColumns(static_cast<int>(text.size()));
  layout.endLayout();
  QList<QGlyphRun> runs = layout.glyphRuns();
  const auto left = [](const QGlyphRun& run) {
    return run.positions().isEmpty() ? 0.0 : run.positions().first().x();
  };
  std::sort(runs.begin(), runs.end(),
            [&left](const QGlyphRun& a, const QGlyphRun& b) { return left(a) < left(b); });
  double x = 0;
  for (QGlyphRun& run : runs) {
    QRawFont raw = run.rawFont();
    raw.setPixelSize(raw.pixelSize() * cell.scale);
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    for (const QPointF& advance : advances) {
      positions.append(QPointF(x, 0));
      x += advance.x();
    }
    run.setRawFont(raw);
    run.setPositions(positions);
  }
  *width = x;
  return runs;
}

QImage redCanvas(int width) {
  QImage image(width, kRows, QImage::Format_RGB32);
  image.fill(kBackground);
  return image;
}

void preparePainter(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setPen(QColor(Qt::black));
}

// Draws in a whole-size font; returns the canvas (width 0: nothing to draw).
QImage drawWhole(const QString& text, const CellFont& cell) {
  const int advance = QFontMetrics(cell.font).horizontalAdvance(text);
  const int width = std::min(advance, kLabelMaxWidth);
  if (width <= 0) return {};
  QImage image = redCanvas(width);
  QPainter painter(&image);
  preparePainter(painter);
  painter.setFont(cell.font);
  painter.drawText(QPoint(0, kCellTop + static_cast<int>(cell.ascent)), text);
  return image;
}

QImage drawFractional(const QString& text, const CellFont& cell) {
  double advance = 0;
  const QList<QGlyphRun> runs = scaledRuns(text, cell, &advance);
  const int width = std::min(static_cast<int>(std::lround(advance)), kLabelMaxWidth);
  if (width <= 0) return {};
  QImage image = redCanvas(width);
  QPainter painter(&image);
  preparePainter(painter);
  for (const QGlyphRun& run : runs) painter.drawGlyphRun(QPointF(0, kCellTop + cell.ascent), run);
  return image;
}

LabelBitmap inkOf(const QImage& image) {
  LabelBitmap bitmap;
  bitmap.width = image.width();
  bitmap.columns.assign(static_cast<std::size_t>(bitmap.width), 0);
  for (int y = 0; y < kRows; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < bitmap.width; ++x) {
      if (row[x] != kBackground) bitmap.columns[static_cast<std::size_t>(x)] |= 1U << y;
    }
  }
  return bitmap;
}

}  // namespace

bool canRenderLabels() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

std::string labelEngineProblem() {
  return canRenderLabels() ? std::string() : std::string("no GUI application runs to draw with");
}

bool saveLabelPng(const LabelBitmap& bitmap, const std::string& path, int scale) {
  if (bitmap.width <= 0 || scale <= 0) return false;
  QImage image(bitmap.width, kRows, QImage::Format_RGB32);
  image.fill(QColor(Qt::white));
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      const auto column = static_cast<std::size_t>(x);
      if (column < bitmap.columns.size() && (bitmap.columns[column] >> y) & 1U)
        image.setPixel(x, y, qRgb(0, 0, 0));
    }
  }
  const QImage large = image.scaled(bitmap.width * scale, kRows * scale, Qt::IgnoreAspectRatio,
                                    Qt::FastTransformation);
  return large.save(QString::fromStdString(path), "PNG");
}

LabelCellMetrics labelCellMetrics(const LabelFont& font) {
  if (!canRenderLabels()) return {};
  const CellFont cell = cellFont(font);
  const bool fractional = cell.raw.isValid();
  return {fractional ? cell.raw.pixelSize() : cell.font.pixelSize(), cell.ascent, cell.descent,
          fractional};
}

LabelBitmap renderLabel(std::string_view textCp932, const LabelFont& font) {
  return renderLabelUtf8(platform::cp932ToUtf8(textCp932), font);
}

LabelBitmap renderLabelUtf8(std::string_view textUtf8, const LabelFont& font) {
  // Fonts need a GUI application; without one there is nothing to draw with.
  if (textUtf8.empty() || !canRenderLabels()) return {};
  const QString text = QString::fromUtf8(textUtf8.data(), static_cast<qsizetype>(textUtf8.size()));
  const CellFont cell = cellFont(font);
  const QImage image = cell.raw.isValid() ? drawFractional(text, cell) : drawWhole(text, cell);
  if (image.isNull()) return {};
  return inkOf(image);
}

void registerFontSubstitutes() {
  for (const auto& [face, standIn] : kSubstitutes) {
    QFont::insertSubstitution(QString::fromUtf8(face), QString::fromUtf8(standIn));
  }
}

}  // namespace device
