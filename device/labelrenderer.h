// Renders label text into the player's 16-pixel, one-bit bitmap (QtGui).
//
// Two implementations stand behind these functions: the window links Qt's font
// engine directly, while trackdeck-cli loads it as a module on the first label
// it draws, so that commands drawing none start without the GUI libraries.
#pragma once

#include <string>
#include <string_view>

#include "device/labelfile.h"
#include "device/labelfont.h"

namespace device {

// Renders CP932 text in the font at a 12-pixel cell, cell top at row 2,
// without antialiasing. Needs a QGuiApplication. Width is the advance width,
// clipped to kLabelMaxWidth.
[[nodiscard]] LabelBitmap renderLabel(std::string_view textCp932, const LabelFont& font);
// The same for UTF-8 text.
[[nodiscard]] LabelBitmap renderLabelUtf8(std::string_view textUtf8, const LabelFont& font);

// Whether labels can be rendered now (a QGuiApplication exists, or the
// command-line program's font engine started; call it first from the main thread).
[[nodiscard]] bool canRenderLabels();
// Why labels cannot be rendered, in plain words; empty when they can.
[[nodiscard]] std::string labelEngineProblem();

// The bitmap as a PNG, black ink on white, each pixel drawn as a square of scale pixels.
[[nodiscard]] bool saveLabelPng(const LabelBitmap& bitmap, const std::string& path, int scale);

// The label font at its 12-pixel cell: the pixel size used (fractional when
// no whole size gives a cell of exactly 12) and the cell's ascent and descent.
struct LabelCellMetrics {
  double pixelSize = 0;
  double ascent = 0;
  double descent = 0;
  bool fractional = false;
};
[[nodiscard]] LabelCellMetrics labelCellMetrics(const LabelFont& font);

// Registers the stand-in for the default Japanese face (call once at start-up).
void registerFontSubstitutes();

}  // namespace device
