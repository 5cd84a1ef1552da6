// TMountWatcher: says when the system's mount table changed, once a burst of changes settles.
#pragma once

#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QSocketNotifier;

class TMountWatcher : public QObject {
  Q_OBJECT

 public:
  // Watches mountinfo (the kernel flags a change of it as an exceptional condition).
  explicit TMountWatcher(QObject* parent = nullptr,
                         const QString& mountinfo = QStringLiteral("/proc/self/mountinfo"));

  // Called once per settled change.
  std::function<void()> OnChange;

 private:
  void Notice();

  QFile FFile;
  QSocketNotifier* FNotifier = nullptr;
  // A plug-in mounts several times (and a desktop may remount): one notice for them all.
  QTimer FSettle;
};
