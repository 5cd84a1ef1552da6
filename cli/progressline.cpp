// The write's progress line of the commands that write tracks.
#include "cli/progressline.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>

namespace cli {

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

}  // namespace

InterruptWatch::InterruptWatch() {
  ::sigemptyset(&set_);
  // A closed terminal (SIGHUP) or a polite kill (SIGTERM) stops the run as Ctrl-C
  // does, so its own cleanup still happens.
  for (const int signal : kInterruptSignals) ::sigaddset(&set_, signal);
  ::pthread_sigmask(SIG_BLOCK, &set_, &old_);
}

InterruptWatch::~InterruptWatch() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

bool InterruptWatch::interrupted() {
  const timespec now{};
  if (!hit_) hit_ = ::sigtimedwait(&set_, nullptr, &now) > 0;
  return hit_;
}

ProgressLine::ProgressLine() : shown_(::isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
  if (shown_ && drawn_) std::fputc('\n', stderr);
}

ops::WriteProgress ProgressLine::callback() {
  return [this](int done, int count, std::int64_t copied, std::int64_t total) {
    draw("writing track %d of %d, %.1f of %.1f MB on the drive", done < count ? done + 1 : count,
         count, static_cast<double>(copied) / kMegabyte, static_cast<double>(total) / kMegabyte);
    return !interrupt_.interrupted();
  };
}

ops::ConvertProgress ProgressLine::converting() {
  return [this](const ops::ConvertStep& step) {
    draw("converting %d of %d: %s, %d%%", step.file, step.count,
         std::filesystem::path(step.source).filename().c_str(),
         static_cast<int>(step.fraction * 100));
    return !interrupt_.interrupted();
  };
}

void ProgressLine::draw(const char* format, ...) {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);  // the line before may have been longer
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace cli
