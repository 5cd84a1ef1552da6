// TMountWatcher: a notifier on the open mountinfo, debounced.
#include "app/mountwatcher.h"

#include <QSocketNotifier>

namespace {

constexpr int kSettleMs = 300;

}  // namespace

TMountWatcher::TMountWatcher(QObject* parent, const QString& mountinfo)
    : QObject(parent), FFile(mountinfo) {
  FSettle.setSingleShot(true);
  FSettle.setInterval(kSettleMs);
  connect(&FSettle, &QTimer::timeout, this, [this] {
    if (OnChange) OnChange();
  });
  // Without it the drive box still reads the table each time it drops down.
  if (!FFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return;
  FNotifier = new QSocketNotifier(FFile.handle(), QSocketNotifier::Exception, this);
  connect(FNotifier, &QSocketNotifier::activated, this, &TMountWatcher::Notice);
}

void TMountWatcher::Notice() {
  // Read through, so the descriptor's view is the table as it now is; the handler
  // reads the table for itself through the drive table.
  FFile.seek(0);
  (void)FFile.readAll();
  FSettle.start();
}
