// bench_window: the window's start, F5 and a write of pending tracks, timed in process.
//
// usage: bench_window DRIVE [--starts N] [--reloads N] [--add-files N] [--tmp DIR]
//
// DRIVE is a player drive (bench/gendrive.py). Each window gets a settings file
// selecting its drive and a drive table of its own; every question is answered yes.
// Prints one "name value" line per figure, times in milliseconds:
//   start_ms         a fresh window to its full track list painted, median of --starts
//   start_first_ms   the same for the first window of the process (fonts, styles loaded)
//   f5_ms            F5 to the list painted again, median of --reloads
//   stall_start_ms   the longest gap of the event loop during any start
//   stall_f5_ms      ... during any F5
//   add_ms, stall_add_ms      File > Add files of --add-files tracks of DRIVE to an empty folder
//   write_ms, stall_write_ms  Write of those pending tracks (the folder becomes a player)
//   stall_*_cpu_ms   the CPU time the window's thread used in that longest gap
// The gaps are measured by a 5 ms timer on the window's thread.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/listview.h"
#include "app/mainunit.h"
#include "ops/vocabulary.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// The window thread's CPU time so far.
double threadCpuMs() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The longest interval between ticks of a timer on the window's thread since Reset(),
// and the CPU time the thread spent in it: a long gap of little CPU is the thread
// waiting for a core, one of much CPU is the window's own work.
class StallWatch {
 public:
  StallWatch() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(5);
    Reset();
  }
  void Reset() {
    last_ = Clock::now();
    lastCpu_ = threadCpuMs();
    longest_ = 0;
    longestCpu_ = 0;
  }
  // The gap still open counts too: the phase may have ended in a handler.
  [[nodiscard]] std::pair<double, double> Longest() const {
    const double open = msSince(last_);
    return open > longest_ ? std::pair(open, threadCpuMs() - lastCpu_)
                           : std::pair(longest_, longestCpu_);
  }

 private:
  void Tick() {
    const double gap = msSince(last_);
    const double cpu = threadCpuMs();
    if (gap > longest_) {
      longest_ = gap;
      longestCpu_ = cpu - lastCpu_;
    }
    last_ = Clock::now();
    lastCpu_ = cpu;
  }
  QTimer timer_;
  Clock::time_point last_;
  double lastCpu_ = 0;
  double longest_ = 0;
  double longestCpu_ = 0;
};

// The longest of several phases' stalls.
struct Stall {
  double ms = 0;
  double cpuMs = 0;
  void Add(std::pair<double, double> gap) {
    if (gap.first > ms) std::tie(ms, cpuMs) = gap;
  }
};

// Runs the event loop until a paint of the widget happens while ready() holds.
class PaintWait : public QObject {
 public:
  PaintWait(QWidget* widget, std::function<bool()> ready)
      : widget_(widget), ready_(std::move(ready)) {
    widget_->installEventFilter(this);
  }
  ~PaintWait() override {
    if (widget_ != nullptr) widget_->removeEventFilter(this);
  }
  void Wait() {
    // A lost paint would hang the run: a bound keeps it a visible failure instead.
    QTimer::singleShot(30'000, &loop_, [this] { loop_.exit(1); });
    if (!painted_ && loop_.exec() != 0) {
      std::fprintf(stderr, "bench_window: no paint of the rows within 30 s\n");
      std::exit(1);
    }
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The loop returns once this paint has been delivered.
    if (event->type() == QEvent::Paint && !painted_ && ready_()) {
      painted_ = true;
      loop_.quit();
    }
    return false;
  }

 private:
  QPointer<QWidget> widget_;  // the window may go first
  std::function<bool()> ready_;
  QEventLoop loop_;
  bool painted_ = false;
};

struct Options {
  fs::path drive;
  fs::path tmp;
  int starts = 7;
  int reloads = 10;
  int addFiles = 200;
};

int usage() {
  std::fprintf(stderr,
               "usage: bench_window DRIVE [--starts N] [--reloads N] [--add-files N] [--tmp "
               "DIR]\n");
  return 2;
}

// The number of tracks the drive's index names.
int indexCount(const fs::path& drive) {
  std::ifstream in(drive / "H2.PL", std::ios::binary);
  int count = -1;
  in >> count;
  return count;
}

class Bench {
 public:
  Bench(const Options& options, const fs::path& scratch)
      : options_(options), scratch_(scratch), empty_(scratch / "empty") {
    fs::create_directories(scratch_ / "bin");
    fs::create_directories(empty_);
    WriteSettings(scratch_ / "player.INI", 'e');
    WriteSettings(scratch_ / "empty.INI", 'f');
    std::vector<fs::path> music;
    for (const fs::directory_entry& e : fs::directory_iterator(options_.drive / "MUSIC"))
      music.push_back(e.path());
    std::sort(music.begin(), music.end());
    music.resize(std::min(music.size(), static_cast<std::size_t>(options_.addFiles)));
    for (const fs::path& p : music) toAdd_.append(QString::fromStdString(p.string()));
  }

  void Start(int runs) {
    std::vector<double> times;
    Stall stall;
    for (int run = 0; run < runs; ++run) {
      watch_.Reset();
      const Clock::time_point started = Clock::now();
      auto form = std::make_unique<TMainForm>(Env(scratch_ / "player.INI"));
      const int expected = Expected();
      PaintWait wait(form->ListView1->viewport(),
                     [&] { return form->ListView1->topLevelItemCount() == expected; });
      form->show();
      wait.Wait();
      times.push_back(msSince(started));
      stall.Add(watch_.Longest());
      if (run + 1 < runs)
        Dispose(std::move(form));
      else
        form_ = std::move(form);
    }
    Print("start_first_ms", times.front());
    Print("start_ms", median(times));
    PrintStall("start", stall);
  }

  void Reload(int runs) {
    std::vector<double> times;
    Stall stall;
    for (int run = 0; run < runs; ++run) {
      TMainForm* form = form_.get();
      bool reloaded = false;
      PaintWait wait(form->ListView1->viewport(), [&] {
        return reloaded && form->ListView1->topLevelItemCount() == Expected();
      });
      watch_.Reset();
      const Clock::time_point started = Clock::now();
      QTimer::singleShot(0, form, [&] {
        form->Reflesh1->trigger();
        reloaded = true;
        // Rows that read the same may need no repaint; the figure ends at one all the same.
        form->ListView1->viewport()->update();
      });
      wait.Wait();
      times.push_back(msSince(started));
      stall.Add(watch_.Longest());
    }
    Print("f5_ms", median(times));
    PrintStall("f5", stall);
    Dispose(std::move(form_));
  }

  void Write() {
    TMainFormEnv env = Env(scratch_ / "empty.INI");
    env.pickFiles = [this](bool) { return toAdd_; };
    auto form = std::make_unique<TMainForm>(env);
    form->show();
    {
      PaintWait shown(form->ListView1->viewport(), [] { return true; });
      shown.Wait();
    }
    const int count = static_cast<int>(toAdd_.size());
    std::printf("add_files %d\n", count);
    Step("add", form.get(), [&] { form->AddFiles1->trigger(); });
    if (form->ListView1->topLevelItemCount() != count || !form->WriteButton->isEnabled())
      Fail("the files were not added as pending tracks");
    Step("write", form.get(), [&] { form->WriteButton->click(); });
    if (indexCount(empty_) != count) Fail("the write did not index every added track");
    Dispose(std::move(form));
  }

 private:
  static void WriteSettings(const fs::path& path, char drive) {
    std::ofstream(path, std::ios::binary) << "[Drive]\r\nDrive=" << drive << "\r\n";
  }

  [[nodiscard]] int Expected() const { return indexCount(options_.drive); }

  TMainFormEnv Env(const fs::path& settings) const {
    TMainFormEnv env;
    env.settingsPath = settings;
    env.executable = scratch_ / "bin" / "trackdeck";
    const fs::path drive = options_.drive, empty = empty_;
    env.driveTable = [drive, empty] {
      return ops::DriveEntries{{'e', drive, "PLAYER"}, {'f', empty, "EMPTY"}};
    };
    env.showMessage = [](const QString& text) {
      std::fprintf(stderr, "bench_window: the window says: %s\n", qPrintable(text));
    };
    env.confirm = [](const QString&) { return true; };
    env.ask = [](const QString&, const QStringList&, bool*) { return 0; };
    env.openFile = [](const fs::path&) { return true; };
    return env;
  }

  // A command run from the event loop, timed to its rows painted.
  void Step(const char* name, TMainForm* form, const std::function<void()>& command) {
    bool done = false;
    PaintWait wait(form->ListView1->viewport(), [&] { return done; });
    watch_.Reset();
    const Clock::time_point started = Clock::now();
    QTimer::singleShot(0, form, [&] {
      command();
      done = true;
      form->ListView1->viewport()->update();
    });
    wait.Wait();
    Print((std::string(name) + "_ms").c_str(), msSince(started));
    Stall stall;
    stall.Add(watch_.Longest());
    PrintStall(name, stall);
  }

  static void Dispose(std::unique_ptr<TMainForm> form) {
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "bench_window: %s\n", what);
    std::exit(1);
  }

  static void Print(const char* name, double ms) {
    std::printf("%s %.1f\n", name, ms);
    std::fflush(stdout);
  }

  static void PrintStall(const std::string& phase, const Stall& stall) {
    Print(("stall_" + phase + "_ms").c_str(), stall.ms);
    Print(("stall_" + phase + "_cpu_ms").c_str(), stall.cpuMs);
  }

  const Options& options_;
  fs::path scratch_;
  fs::path empty_;
  QStringList toAdd_;
  StallWatch watch_;
  std::unique_ptr<TMainForm> form_;
};

}  // namespace

int main(int argc, char** argv) {
  // The goals are set for the offscreen platform; a display may be chosen explicitly.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  Options options;
  const QStringList args = QCoreApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == QStringLiteral("--starts") && hasValue) {
      options.starts = std::max(1, args[++i].toInt());
    } else if (a == QStringLiteral("--reloads") && hasValue) {
      options.reloads = std::max(1, args[++i].toInt());
    } else if (a == QStringLiteral("--add-files") && hasValue) {
      options.addFiles = std::max(1, args[++i].toInt());
    } else if (a == QStringLiteral("--tmp") && hasValue) {
      options.tmp = args[++i].toStdString();
    } else if (!a.startsWith(QLatin1Char('-')) && options.drive.empty()) {
      options.drive = fs::absolute(a.toStdString());
    } else {
      return usage();
    }
  }
  if (options.drive.empty()) return usage();
  if (indexCount(options.drive) <= 0) {
    std::fprintf(stderr, "bench_window: %s holds no track index\n", options.drive.c_str());
    return 1;
  }

  const QString parent =
      options.tmp.empty() ? QDir::tempPath() : QString::fromStdString(options.tmp.string());
  QTemporaryDir scratch(parent + QStringLiteral("/trackdeck-window-XXXXXX"));
  if (!scratch.isValid()) {
    std::fprintf(stderr, "bench_window: no scratch folder in %s\n", qPrintable(parent));
    return 1;
  }
  std::printf("tracks %d\n", indexCount(options.drive));
  Bench bench(options, scratch.path().toStdString());
  bench.Start(options.starts);
  bench.Reload(options.reloads);
  bench.Write();
  return 0;
}
