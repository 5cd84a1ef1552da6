// The label functions of trackdeck-cli: Qt's font engine, loaded as a module on
// first use, costs more to start than a whole listing, so only commands that
// draw a label pay for it.
#include <algorithm>
#include <string>

#include "device/labelengine.h"
#include "device/labelrenderer.h"
#include "platform/codepage.h"
#include "platform/moduleload.h"

namespace device {

namespace {

struct Loaded {
  const LabelEngine* engine = nullptr;
  std::string problem;
};

Loaded load() {
  Loaded loaded;
  loaded.problem = std::string("the font engine module ") + kLabelModuleName + " was not found";
  const auto accept = [&loaded](void* address) -> std::string {
    const auto entry = reinterpret_cast<LabelEngineEntry>(address);
    const LabelEngine* engine = entry != nullptr ? entry() : nullptr;
    if (engine == nullptr || engine->version != LabelEngine::kVersion)
      return "did not start a font engine";
    loaded.engine = engine;
    return {};
  };
  if (platform::loadModule(kLabelModuleName, kLabelEngineSymbol, accept, loaded.problem))
    loaded.problem.clear();
  return loaded;
}

LabelEngineFont engineFont(const LabelFont& font) {
  return {font.face.c_str(), font.bold, font.italic, font.underline, font.strikeOut};
}

// The process has one font engine, loaded at most once.
const Loaded& engine() {
  static const Loaded loaded = load();
  return loaded;
}

}  // namespace

bool canRenderLabels() { return engine().engine != nullptr; }

std::string labelEngineProblem() { return engine().problem; }

LabelBitmap renderLabel(std::string_view textCp932, const LabelFont& font) {
  return renderLabelUtf8(platform::cp932ToUtf8(textCp932), font);
}

LabelBitmap renderLabelUtf8(std::string_view textUtf8, const LabelFont& font) {
  if (textUtf8.empty() || !canRenderLabels()) return {};
  LabelEngineBitmap drawn;
  const LabelEngineFont face = engineFont(font);
  engine().engine->render(textUtf8.data(), textUtf8.size(), &face, &drawn);
  LabelBitmap bitmap;
  bitmap.width = std::clamp(drawn.width, 0, kLabelMaxWidth);
  bitmap.columns.assign(drawn.columns, drawn.columns + bitmap.width);
  return bitmap;
}

LabelCellMetrics labelCellMetrics(const LabelFont& font) {
  LabelCellMetrics cell;
  if (!canRenderLabels()) return cell;
  const LabelEngineFont face = engineFont(font);
  engine().engine->metrics(&face, &cell);
  return cell;
}

bool saveLabelPng(const LabelBitmap& bitmap, const std::string& path, int scale) {
  if (!canRenderLabels()) return false;
  LabelEngineBitmap plain;
  plain.width = std::clamp(bitmap.width, 0, kLabelMaxWidth);
  for (std::size_t x = 0; x < static_cast<std::size_t>(plain.width) && x < bitmap.columns.size();
       ++x)
    plain.columns[x] = bitmap.columns[x];
  return engine().engine->savePng(&plain, path.c_str(), scale);
}

// The module registers them when it starts.
void registerFontSubstitutes() {}

}  // namespace device
