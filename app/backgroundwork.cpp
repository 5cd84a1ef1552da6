// Long work off the window's thread: the window polls the worker's progress and wakes when it ends.
#include "app/backgroundwork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <mutex>
#include <thread>

namespace {

constexpr int kPollMs = 30;
constexpr int kShowAfterMs = 400;
// How much nicer the work is than the window; the most a thread may be is 19.
constexpr int kNicer = 10;
constexpr int kNicest = 19;
// The dialog's width in average characters: it keeps it whatever the work says.
constexpr int kDialogChars = 60;

// Lowers the calling thread's priority, and so that of the threads it starts
// (a pool of readers inherits it): with the disk's pages cached the work is all
// CPU, and on a small machine the window would wait for a core between frames.
// Best effort: where it fails the work runs at the window's priority.
void yieldToTheWindow() {
  const auto self = static_cast<id_t>(::gettid());
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, self);
  if (errno != 0) return;
  (void)::setpriority(PRIO_PROCESS, self, std::min(now + kNicer, kNicest));  // best effort
}

class SharedProgress : public TWorkProgress {
 public:
  bool Report(int done, int count, const QString& text) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    done_ = done;
    count_ = count;
    text_ = text;
    return !cancelled_.load();
  }
  void Cancel() { cancelled_ = true; }
  void ShowIn(QProgressDialog& dialog) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (count_ > 0) {
      dialog.setMaximum(count_);
      dialog.setValue(std::min(done_, count_ - 1));
    }
    // A long file name is cut in the middle rather than widening the dialog under the pointer.
    if (!text_.isEmpty())
      dialog.setLabelText(
          dialog.fontMetrics().elidedText(text_, Qt::ElideMiddle, textWidth(dialog)));
  }

 private:
  std::mutex mutex_;
  int done_ = 0;
  int count_ = 0;
  QString text_;
  std::atomic<bool> cancelled_{false};

  static int textWidth(const QProgressDialog& dialog) {
    return dialog.width() - 2 * dialog.style()->pixelMetric(QStyle::PM_LayoutLeftMargin) -
           2 * dialog.fontMetrics().averageCharWidth();
  }
};

// Enter and Space would cancel long work by a key meant for the dialog just closed:
// Cancel answers to Esc and the mouse only. (A button of our own would add a second
// Esc shortcut beside the dialog's own, and two make Esc do nothing.)
void cancelByEscOrMouse(QProgressDialog& dialog) {
  for (QPushButton* cancel : dialog.findChildren<QPushButton*>()) {
    cancel->setAutoDefault(false);
    cancel->setDefault(false);
    cancel->setFocusPolicy(Qt::NoFocus);
  }
}

}  // namespace

QString RunInBackground(QWidget* owner, const QString& title,
                        const std::function<void(TWorkProgress&)>& work) {
  SharedProgress progress;
  QProgressDialog dialog(QString(), QCoreApplication::translate("TMainForm", "Cancel"), 0, 0,
                         owner);
  dialog.setWindowTitle(title);
  cancelByEscOrMouse(dialog);
  dialog.setFixedWidth(dialog.fontMetrics().averageCharWidth() * kDialogChars);
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setMinimumDuration(kShowAfterMs);
  dialog.setAutoReset(false);
  dialog.setAutoClose(false);
  QObject::connect(&dialog, &QProgressDialog::canceled, [&progress] { progress.Cancel(); });

  QEventLoop loop;
  QString failure;
  std::thread worker([&] {
    yieldToTheWindow();
    // Escaping the thread would end the program with the user's unwritten lists.
    try {
      work(progress);
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    } catch (...) {
      failure = QCoreApplication::translate("TMainForm", "an unknown error");
    }
    // The window goes on at once, not at its next poll; posted before exec() it still counts.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { progress.ShowIn(dialog); });
  timer.start(kPollMs);
  loop.exec();
  worker.join();
  return failure;
}
