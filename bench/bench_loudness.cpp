// Loudness measured on a generated five-minute MP3, as times real time per core (goal: at least
// 100), and the cost of a levelling gain at conversion against none.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/runprogram.h"
#include "convert/loudness.h"
#include "convert/transcoder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMp3Seconds = 300;
constexpr int kFlacSeconds = 30;

// A tone over pink noise, stereo 44.1 kHz, in the given codec.
bool generate(const fs::path& out, int seconds, const std::vector<std::string>& codec) {
  const std::string length = std::to_string(seconds);
  std::vector<std::string> args = {
      "ffmpeg",
      "-nostdin",
      "-loglevel",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      "sine=frequency=330:sample_rate=44100:duration=" + length,
      "-f",
      "lavfi",
      "-i",
      "anoisesrc=color=pink:sample_rate=44100:amplitude=0.2:duration=" + length,
      "-filter_complex",
      "amix=inputs=2,aformat=channel_layouts=stereo"};
  args.insert(args.end(), codec.begin(), codec.end());
  args.push_back(out.string());
  return benchtools::run(args);
}

class Sources {
 public:
  Sources() {
    std::string tmpl = (fs::temp_directory_path() / "trackdeck-loudness-bench-XXXXXX").string();
    base_ = ::mkdtemp(tmpl.data());
    made_ = generate(mp3(), kMp3Seconds, {"-c:a", "libmp3lame", "-q:a", "2"}) &&
            generate(flac(), kFlacSeconds, {"-c:a", "flac"});
  }
  ~Sources() { fs::remove_all(base_); }
  Sources(const Sources&) = delete;
  Sources& operator=(const Sources&) = delete;

  [[nodiscard]] bool made() const { return made_; }
  [[nodiscard]] fs::path mp3() const { return base_ / "five-minutes.mp3"; }
  [[nodiscard]] fs::path flac() const { return base_ / "half-a-minute.flac"; }
  [[nodiscard]] fs::path out() const { return base_ / "out.mp3"; }

 private:
  fs::path base_;
  bool made_ = false;
};

const Sources& sources() {
  static const Sources made;
  return made;
}

// One thread decodes and meters: the rate is per core.
void BM_MeasureMp3(benchmark::State& state) {
  const Sources& s = sources();
  if (!s.made()) state.SkipWithError("ffmpeg could not make the sources");
  for (auto _ : state) {
    const convert::Loudness loudness = convert::measureLoudness(s.mp3());
    if (!loudness.valid || loudness.fromTags) state.SkipWithError("not measured");
    benchmark::DoNotOptimize(loudness);
  }
  // Seconds of audio per second of CPU: times real time.
  state.counters["x_realtime"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kMp3Seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeasureMp3)->Unit(benchmark::kMillisecond);

// What levelling adds to a converting add: the measure of a FLAC source before it is converted.
void BM_MeasureFlac(benchmark::State& state) {
  const Sources& s = sources();
  if (!s.made()) state.SkipWithError("ffmpeg could not make the sources");
  for (auto _ : state) {
    const convert::Loudness loudness = convert::measureLoudness(s.flac());
    if (!loudness.valid || loudness.fromTags) state.SkipWithError("not measured");
    benchmark::DoNotOptimize(loudness);
  }
  state.counters["x_realtime"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kFlacSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeasureFlac)->Unit(benchmark::kMillisecond);

// A conversion without a gain, and with one: the multiply is a small share of decoding and
// encoding.
void BM_ConvertWithGain(benchmark::State& state) {
  const Sources& s = sources();
  if (!s.made()) state.SkipWithError("ffmpeg could not make the sources");
  convert::ConvertOptions options;
  options.gainDb = static_cast<double>(state.range(0));
  for (auto _ : state) {
    const convert::ConvertResult result = convert::convertToMp3(s.flac(), s.out(), options);
    if (!result.ok) state.SkipWithError(result.problem.c_str());
  }
  state.counters["x_realtime"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kFlacSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConvertWithGain)->Arg(0)->Arg(-6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
