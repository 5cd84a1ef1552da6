// Conversion to MP3: files one at a time against the parallel batch, on generated FLAC files.
//
// usage: bench_convert [--files N] [--seconds S] [--tmp DIR]
//
// Makes N FLAC files of S seconds (a tone over pink noise, stereo 44.1 kHz)
// with ffmpeg in a temporary folder, converts each alone and times it, then
// converts all with the parallel batch, and prints the sum of the single
// times, the batch's wall time and their ratio (goal: at most 0.6 on two cores).
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/runprogram.h"
#include "convert/transcoder.h"
#include "device/subitems.h"
#include "ops/conversion.h"
#include "ops/levelling.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kGoal = 0.6;

struct Options {
  int files = 50;
  int seconds = 25;
  fs::path tmp = fs::temp_directory_path();
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--files")
      options.files = std::atoi(argv[i + 1]);
    else if (flag == "--seconds")
      options.seconds = std::atoi(argv[i + 1]);
    else if (flag == "--tmp")
      options.tmp = argv[i + 1];
    else
      return false;
  }
  return argc % 2 == 1 && options.files > 0 && options.seconds > 0;
}

bool makeFlac(const fs::path& out, int seconds, int n) {
  const std::string length = std::to_string(seconds);
  const std::string tone =
      "sine=frequency=" + std::to_string(220 + 20 * n) + ":sample_rate=44100:duration=" + length;
  const std::string noise =
      "anoisesrc=color=pink:sample_rate=44100:amplitude=0.2:duration=" + length;
  return benchtools::run({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", tone, "-f",
                          "lavfi", "-i", noise, "-filter_complex",
                          "amix=inputs=2,aformat=channel_layouts=stereo", "-c:a", "flac",
                          out.string()});
}

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU seconds of every thread of the process: with the wall time, how many
// cores a phase really had (other work on the machine takes its share).
double cpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: bench_convert [--files N] [--seconds S] [--tmp DIR]\n");
    return 2;
  }
  std::string work = (options.tmp / "trackdeck-bench-convert-XXXXXX").string();
  if (::mkdtemp(work.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  struct Cleanup {
    fs::path path;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } cleanup{work};

  std::fprintf(stderr, "== making %d FLAC files of %d s in %s\n", options.files, options.seconds,
               work.c_str());
  std::vector<fs::path> sources;
  for (int n = 0; n < options.files; ++n) {
    sources.push_back(fs::path(work) / ("source" + std::to_string(n) + ".flac"));
    if (!makeFlac(sources.back(), options.seconds, n)) {
      std::fprintf(stderr, "ffmpeg could not make %s\n", sources.back().c_str());
      return 1;
    }
  }
  const std::string loadBefore = loadAverage();

  std::fprintf(stderr, "== converting one at a time\n");
  const fs::path single = fs::path(work) / "single";
  fs::create_directory(single);
  double sum = 0;
  const double singleCpu = cpuSeconds();
  for (const fs::path& source : sources) {
    const Clock::time_point start = Clock::now();
    const convert::ConvertResult result =
        convert::convertToMp3(source, single / source.filename().replace_extension(".mp3"), {});
    sum += since(start);
    if (!result.ok) {
      std::fprintf(stderr, "%s: %s\n", source.c_str(), result.problem.c_str());
      return 1;
    }
  }
  const double singleCores = (cpuSeconds() - singleCpu) / sum;
  fs::remove_all(single);

  std::fprintf(stderr, "== converting all with the parallel batch\n");
  ops::Conversion batch(sources, {});
  const Clock::time_point start = Clock::now();
  const double batchCpu = cpuSeconds();
  const bool ran = batch.run();
  const double wall = since(start);
  const double batchCores = (cpuSeconds() - batchCpu) / wall;
  for (const ops::ConvertedFile& file : batch.results())
    if (!file.ok()) {
      std::fprintf(stderr, "%s: %s\n", file.source.c_str(), file.problem.c_str());
      return 1;
    }
  if (!ran) return 1;

  // Levelling measures every file first (a memory of its own: nothing known yet).
  std::fprintf(stderr, "== measuring the loudness of all, as levelling does\n");
  const fs::path memory = options.tmp / ("trackdeck-bench-memory-" + std::to_string(::getpid()));
  ::setenv("XDG_DATA_HOME", memory.c_str(), 1);
  tracks::Rows rows;
  for (const fs::path& source : sources) {
    tracks::TrackRow row;
    row.caption = source.string();
    row.sub[device::kStatus] = device::kPendingMarker;
    row.convert = true;
    rows.push_back(row);
  }
  const Clock::time_point measureStart = Clock::now();
  const ops::Levels levels = ops::levelsFor(rows, ops::Loudness::Track);
  const double measured = since(measureStart);
  fs::remove_all(memory);
  if (levels.gainDb.size() != sources.size()) return 1;

  const double ratio = wall / sum;
  std::printf("Conversion to MP3 (VBR 2): %d FLAC files of %d s, %u cores\n", options.files,
              options.seconds, std::thread::hardware_concurrency());
  std::printf("  one at a time, sum of the times   %8.2f s (%.2f s a file, %.2f cores busy)\n", sum,
              sum / options.files, singleCores);
  std::printf("  parallel batch, wall time         %8.2f s (%.2f cores busy)\n", wall, batchCores);
  std::printf("  ratio                             %8.2f   (goal <= %.1f: %s)\n", ratio, kGoal,
              ratio <= kGoal ? "met" : "missed");
  std::printf(
      "  measuring for levelling, wall time %8.2f s (+%.0f %% of the batch; goal <= 10 %%)\n",
      measured, 100 * measured / wall);
  std::printf("  load average before / after        %s / %s\n", loadBefore.c_str(),
              loadAverage().c_str());
  return 0;
}
