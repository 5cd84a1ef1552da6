// Labels as the front ends see them: drawn for a preview, read from a label file, saved as a
// picture.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/vocabulary.h"

namespace ops {

// A drawn label: width columns, 16 rows; bit k of columns[x] is row k.
struct LabelImage {
  int width = 0;
  std::vector<std::uint16_t> columns;

  [[nodiscard]] bool ink(int x, int y) const {
    return x >= 0 && x < width && y >= 0 && y < 16 &&
           (columns[static_cast<std::size_t>(x)] >> y & 1) != 0;
  }
};

// Registers the stand-in for the default Japanese face; call once at start-up,
// from the main thread, before labels are drawn.
void prepareLabelFonts();
// The face labels are drawn with when none is chosen.
[[nodiscard]] std::string defaultLabelFace();
// Why labels cannot be drawn now, in plain words; empty when they can.
[[nodiscard]] std::string labelEngineProblem();

// The text drawn as the player's label of it would show it.
[[nodiscard]] LabelImage drawLabel(std::string_view utf8, const LabelFont& font);

// The font at the label's 12-pixel cell: the pixel size used (fractional when
// no whole size gives a cell of exactly 12), its ascent and descent.
struct LabelCell {
  double pixelSize = 0;
  double ascent = 0;
  double descent = 0;
};
[[nodiscard]] LabelCell labelCellOf(const LabelFont& font);

// What a label file of the player holds. Figures are as stored.
struct LabelContent {
  bool track = false;  // else a playlist's label
  std::uint16_t bytesPerSecond = 0;
  std::uint32_t duration = 0;    // seconds
  std::uint32_t sampleRate = 0;  // Hz
  std::uint32_t bitRate = 0;     // bit/s
  std::array<std::string, 4>
      texts;  // UTF-8: a track's title, artist, album, comment; a playlist's name first
  LabelImage image;
};
// A label file read: its content, or why the file is none (error set).
struct LabelFileRead {
  LabelContent label;
  std::string error;
};
[[nodiscard]] LabelFileRead readLabelFile(const std::filesystem::path& file);

// The image as a PNG, black ink on white, each pixel a square of scale pixels;
// false when it is empty or cannot be written.
[[nodiscard]] bool saveLabelPng(const LabelImage& image, const std::filesystem::path& file,
                                int scale);

}  // namespace ops
