// Renders label text into the player's 16-pixel, one-bit bitmap (QtGui).
#pragma once

#include <string_view>

#include "device/labelfile.h"
#include "device/labelfont.h"

namespace device {

// Renders CP932 text in the font at a 12-pixel cell, cell top at row 2,
// without antialiasing. Needs a QGuiApplication. Width is the advance width,
// clipped to kLabelMaxWidth.
[[nodiscard]] LabelBitmap renderLabel(std::string_view textCp932, const LabelFont& font);

// Registers the stand-in for the default Japanese face (call once at start-up).
void registerFontSubstitutes();

}  // namespace device
