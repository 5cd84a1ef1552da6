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

}  // namespace ops
