// Long work off the window's thread: the worker reports through atomics, the window polls them.
#include "app/backgroundwork.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kPollMs = 30;
constexpr int kShowAfterMs = 400;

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
    if (!text_.isEmpty()) dialog.setLabelText(text_);
  }

 private:
  std::mutex mutex_;
  int done_ = 0;
  int count_ = 0;
  QString text_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace

void RunInBackground(QWidget* owner, const QString& title,
                     const std::function<void(TWorkProgress&)>& work) {
  SharedProgress progress;
  std::atomic<bool> finished{false};
  QProgressDialog dialog(QString(), QStringLiteral("Cancel"), 0, 0, owner);
  dialog.setWindowTitle(title);
  dialog.setWindowModality(Qt::WindowModal);
  dialog.setMinimumDuration(kShowAfterMs);
  dialog.setAutoReset(false);
  dialog.setAutoClose(false);
  QObject::connect(&dialog, &QProgressDialog::canceled, [&progress] { progress.Cancel(); });

  std::thread worker([&] {
    work(progress);
    finished = true;
  });
  QEventLoop loop;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    progress.ShowIn(dialog);
    if (finished) loop.quit();
  });
  timer.start(kPollMs);
  if (!finished) loop.exec();
  worker.join();
}
