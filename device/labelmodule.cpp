// The font engine module trackdeck-cli loads on the first label it draws.
#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>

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

}  // namespace

extern "C" __attribute__((visibility("default"))) const device::LabelEngine*
trackdeck_label_engine() {
  static const device::LabelEngine engine{device::LabelEngine::kVersion, device::renderLabelUtf8,
                                          device::labelCellMetrics, device::saveLabelPng};
  return startApplication() ? &engine : nullptr;
}
