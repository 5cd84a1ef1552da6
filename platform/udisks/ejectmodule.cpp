// The disk service module trackdeck-cli loads when it ejects a drive.
#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/udisks/ejectmodule.h"
#include "platform/volumeeject.h"

namespace {

// Qt's own notes are not for the user of a command.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

void startApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  qInstallMessageHandler(quietQt);
  static int argc = 1;
  static char name[] = "trackdeck-cli";
  static char* argv[] = {name, nullptr};
  // The bus's thread needs an application; it lives until the process ends.
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  static_cast<void>(app);
}

void eject(const char* folder, int* status, char* detail) {
  const platform::EjectResult result = platform::ejectVolume(folder);
  *status = static_cast<int>(result.status);
  const std::size_t size = std::min(result.detail.size(), platform::EjectModule::kDetailSize - 1);
  std::memcpy(detail, result.detail.data(), size);
  detail[size] = '\0';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const platform::EjectModule*
trackdeck_eject_module() {
  static const platform::EjectModule module{platform::EjectModule::kVersion, eject};
  startApplication();
  return &module;
}
