// Long work (a reload, a write) off the window's thread, with a progress dialog and Cancel.
#pragma once

#include <QString>

#include <functional>

class QWidget;

// What the work reports and asks as it goes; callable from the worker thread.
class TWorkProgress {
 public:
  virtual ~TWorkProgress() = default;
  // Shows done of count with a text; false once the user asked to cancel.
  virtual bool Report(int done, int count, const QString& text) = 0;
};

// Runs work on another thread while the window keeps painting and a modal
// progress dialog (shown after a short delay) offers Cancel; returns when the
// work has finished. The work must not touch widgets. It runs at a lower
// priority than the window, and so do the threads it starts. An exception
// the work throws ends the work, not the program: its text is returned
// (empty when the work ran to its end).
[[nodiscard]] QString RunInBackground(QWidget* owner, const QString& title,
                                      const std::function<void(TWorkProgress&)>& work);
