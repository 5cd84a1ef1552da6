// The table through which trackdeck-cli reaches the font engine module it loads.
#pragma once

#include <string>
#include <string_view>

#include "device/labelfile.h"
#include "device/labelfont.h"
#include "device/labelrenderer.h"

namespace device {

// Built with the program from the same sources, so C++ types may cross; the
// version still turns away a module left over from another build.
struct LabelEngine {
  static constexpr int kVersion = 1;
  int version = kVersion;
  LabelBitmap (*render)(std::string_view textUtf8, const LabelFont& font) = nullptr;
  LabelCellMetrics (*metrics)(const LabelFont& font) = nullptr;
  bool (*savePng)(const LabelBitmap& bitmap, const std::string& path, int scale) = nullptr;
};

// The module's file name, looked for beside the program and in its library folder.
inline constexpr char kLabelModuleName[] = "trackdeck-labels.so";
// The module's one exported symbol: starts the engine (a GUI application
// without a display) and returns its table, or null when it cannot start.
inline constexpr char kLabelEngineSymbol[] = "trackdeck_label_engine";
using LabelEngineEntry = const LabelEngine* (*)();

}  // namespace device
