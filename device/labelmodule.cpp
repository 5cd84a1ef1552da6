// The font engine module trackdeck-cli loads on the first label it draws.
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "device/labelengine.h"
#include "device/labelrenderer.h"

namespace {

// Qt's own notes (a missing runtime folder, font fallbacks) are not for the user of a command.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

bool startApplication() {
  if (QCoreApplication::instance() != nullptr) return device::canRenderLabels();
  qInstallMessageHandler(quietQt);
  // Labels need a GUI application but never a display.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "trackdeck-cli";
  static char* argv[] = {name, nullptr};
  // Lives until the process ends: the font engine is torn down by nobody.
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  static_cast<void>(app);
  device::registerFontSubstitutes();
  return device::canRenderLabels();
}

device::LabelFont fontOf(const device::LabelEngineFont* font) {
  device::LabelFont label;
  label.face = font->face != nullptr ? font->face : "";
  label.bold = font->bold;
  label.italic = font->italic;
  label.underline = font->underline;
  label.strikeOut = font->strikeOut;
  return label;
}

void render(const char* text, std::size_t size, const device::LabelEngineFont* font,
            device::LabelEngineBitmap* out) {
  const device::LabelBitmap bitmap =
      device::renderLabelUtf8(std::string_view(text, size), fontOf(font));
  out->width = std::clamp(bitmap.width, 0, device::kLabelMaxWidth);
  for (std::size_t x = 0; x < static_cast<std::size_t>(out->width) && x < bitmap.columns.size();
       ++x)
    out->columns[x] = bitmap.columns[x];
}

void metrics(const device::LabelEngineFont* font, device::LabelCellMetrics* out) {
  *out = device::labelCellMetrics(fontOf(font));
}

bool savePng(const device::LabelEngineBitmap* bitmap, const char* path, int scale) {
  device::LabelBitmap label;
  label.width = bitmap->width;
  label.columns.assign(bitmap->columns, bitmap->columns + bitmap->width);
  return device::saveLabelPng(label, path, scale);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const device::LabelEngine*
trackdeck_label_engine() {
  static const device::LabelEngine engine{device::LabelEngine::kVersion, render, metrics, savePng};
  return startApplication() ? &engine : nullptr;
}
