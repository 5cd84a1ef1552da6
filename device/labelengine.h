// The table through which trackdeck-cli reaches the font engine module it loads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/labelfile.h"
#include "device/labelfont.h"
#include "device/labelrenderer.h"

namespace device {

// Only plain data crosses: the program carries its own copy of the C++
// library (linked in, for a fast start), the module the system's, and the
// two must never hand each other a string or a vector.
struct LabelEngineFont {
  const char* face = nullptr;  // UTF-8, zero-terminated
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};

struct LabelEngineBitmap {
  int width = 0;
  std::uint16_t columns[kLabelMaxWidth] = {};
};

// The version turns away a module left over from another build.
struct LabelEngine {
  static constexpr int kVersion = 2;
  int version = kVersion;
  void (*render)(const char* textUtf8, std::size_t size, const LabelEngineFont* font,
                 LabelEngineBitmap* out) = nullptr;
  void (*metrics)(const LabelEngineFont* font, LabelCellMetrics* out) = nullptr;
  bool (*savePng)(const LabelEngineBitmap* bitmap, const char* path, int scale) = nullptr;
};

// The module's file name, looked for beside the program and in its library folder.
inline constexpr char kLabelModuleName[] = "trackdeck-labels.so";
// The module's one exported symbol: starts the engine (a GUI application
// without a display) and returns its table, or null when it cannot start.
inline constexpr char kLabelEngineSymbol[] = "trackdeck_label_engine";
using LabelEngineEntry = const LabelEngine* (*)();

}  // namespace device
