// The progress of a write on a terminal, with Ctrl-C as its Cancel.
#pragma once

#include <signal.h>

#include "ops/vocabulary.h"

namespace cli {

inline constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// SIGINT, SIGTERM and SIGHUP held while a write runs and taken at each progress report: it
// cancels the write cleanly, so a conversion leaves no temporary file. The
// converting threads start after the mask is set and inherit it.
class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  bool interrupted();

 private:
  sigset_t set_{};
  sigset_t old_{};
  bool hit_ = false;
};

// One line redrawn in place on stderr; nothing drawn when stderr is no terminal.
class ProgressLine {
 public:
  ProgressLine();
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Each returns false once Ctrl-C was pressed.
  ops::WriteProgress callback();
  ops::ConvertProgress converting();

 private:
  void draw(const char* format, ...) __attribute__((format(printf, 2, 3)));

  bool shown_;
  bool drawn_ = false;
  InterruptWatch interrupt_;
};

}  // namespace cli
