// A sync plan with nothing changed against a full player, and the yardstick:
// a bare stat of every library file. The memory's sizes and times answer the
// plan; no unchanged file is read.
#include <benchmark/benchmark.h>
#include <QGuiApplication>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ops/sync.h"
#include "ops/workspacestate.h"
#include "platform/drive.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAlbums = 500;         // of 10 tracks: a library of 5,000 files
constexpr int kSyncedAlbums = 99;    // 990 of them fill the player
constexpr std::size_t kFrames = 40;  // 417 bytes each at 128 kbit/s

// One MPEG-1 Layer III frame header, 128 kbit/s, 44.1 kHz, then a payload of its own.
std::string recording(std::mt19937& random) {
  std::string bytes;
  for (std::size_t f = 0; f < kFrames; ++f) {
    std::string frame(417, '\0');
    frame[0] = '\xff';
    frame[1] = '\xfb';
    frame[2] = '\x90';
    frame[3] = '\x64';
    for (std::size_t i = 4; i < frame.size(); ++i) frame[i] = static_cast<char>(random());
    bytes += frame;
  }
  return bytes;
}

class Library {
 public:
  Library() {
    std::string tmpl = (fs::temp_directory_path() / "trackdeck-sync-bench-XXXXXX").string();
    base_ = ::mkdtemp(tmpl.data());
    fs::create_directories(base_ / "player");
    std::ofstream(base_ / "player" / "H2.PL") << "0\n";
    std::mt19937 random(7);
    for (int a = 0; a < kAlbums; ++a) {
      const fs::path album =
          base_ / (a < kSyncedAlbums ? "synced" : "rest") / ("Album " + std::to_string(a));
      fs::create_directories(album);
      for (int t = 1; t <= 10; ++t) {
        const fs::path file = album / (std::to_string(t) + ".mp3");
        std::ofstream(file, std::ios::binary) << recording(random);
        files_.push_back(file.string());
      }
    }
    options_.sources = {base_ / "synced"};
    options_.memory = base_ / "sync.sqlite";
    ops::Workspace ws = ops::loadWorkspace(drive(), {false, {}});
    (void)ops::applySync(ws, options_);
  }
  ~Library() { fs::remove_all(base_); }
  [[nodiscard]] platform::Drive drive() const { return {'e', base_ / "player"}; }
  [[nodiscard]] const ops::SyncOptions& options() const { return options_; }
  [[nodiscard]] const std::vector<std::string>& files() const { return files_; }

 private:
  fs::path base_;
  ops::SyncOptions options_;
  std::vector<std::string> files_;
};

const Library& library() {
  static const Library made;
  return made;
}

void BM_SyncPlanUnchanged(benchmark::State& state) {
  const Library& l = library();
  ops::Workspace ws = ops::loadWorkspace(l.drive(), {false, {}});
  for (auto _ : state) {
    const ops::SyncPlan plan = ops::planSync(ws, l.options());
    if (!plan.changesNothing()) state.SkipWithError("the plan found changes");
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_SyncPlanUnchanged)->Unit(benchmark::kMillisecond);

// The first plan on a computer that has no memory of the player: every source
// is read (its tags and its audio's digest), side by side, and matched by its
// audio with the player's tracks.
void BM_SyncPlanWithoutMemory(benchmark::State& state) {
  const Library& l = library();
  ops::SyncOptions options = l.options();
  options.memory = fs::path(options.memory).replace_filename("none.sqlite");
  ops::Workspace ws = ops::loadWorkspace(l.drive(), {false, {}});
  for (auto _ : state) {
    const ops::SyncPlan plan = ops::planSync(ws, options);
    if (!plan.changesNothing()) state.SkipWithError("the plan found changes");
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_SyncPlanWithoutMemory)->Unit(benchmark::kMillisecond);

void BM_StatEveryLibraryFile(benchmark::State& state) {
  const Library& l = library();
  for (auto _ : state) {
    for (const std::string& file : l.files()) {
      struct stat st {};
      benchmark::DoNotOptimize(::stat(file.c_str(), &st));
    }
  }
}
BENCHMARK(BM_StatEveryLibraryFile)->Unit(benchmark::kMillisecond);

// An apply (its plan made beforehand) that converts and copies: FLAC albums
// and MP3 albums onto an empty player, against converting the FLACs alone and
// copying the MP3s alone. With
// conversion overlapped with the copy it takes about the longer of the two,
// not their sum.
constexpr int kMixedFiles = 12;           // of each kind
constexpr std::size_t kMp3Frames = 9000;  // about 3.7 MB, four minutes at 128 kbit/s

class MixedLibrary {
 public:
  MixedLibrary() {
    std::string tmpl = (fs::temp_directory_path() / "trackdeck-apply-bench-XXXXXX").string();
    base_ = ::mkdtemp(tmpl.data());
    fs::create_directories(base_ / "flac");
    fs::create_directories(base_ / "mp3");
    std::mt19937 random(11);
    for (int i = 1; i <= kMixedFiles; ++i) {
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      const fs::path flac = base_ / "flac" / (n + ".flac");
      const std::string make =
          "ffmpeg -v error -y -f lavfi -i 'sine=frequency=" + std::to_string(200 + 37 * i) +
          ":duration=30' -ac 2 -c:a flac '" + flac.string() + "'";
      if (std::system(make.c_str()) != 0) ok_ = false;
      std::string frames;
      for (std::size_t f = 0; f < kMp3Frames / kFrames; ++f) frames += recording(random);
      std::ofstream(base_ / "mp3" / (n + ".mp3"), std::ios::binary) << frames;
    }
  }
  ~MixedLibrary() { fs::remove_all(base_); }
  [[nodiscard]] bool ok() const { return ok_; }
  // A new empty player and memory, and the options to sync these folders to it.
  ops::SyncOptions fresh(const std::vector<std::string>& folders) const {
    fs::remove_all(base_ / "player");
    fs::remove(base_ / "sync.sqlite");
    fs::create_directories(base_ / "player");
    std::ofstream(base_ / "player" / "H2.PL") << "0\n";
    ops::SyncOptions options;
    for (const std::string& folder : folders) options.sources.push_back(base_ / folder);
    options.memory = base_ / "sync.sqlite";
    return options;
  }
  [[nodiscard]] platform::Drive drive() const { return {'e', base_ / "player"}; }

 private:
  fs::path base_;
  bool ok_ = true;
};

void applyBench(benchmark::State& state, const std::vector<std::string>& folders) {
  static const MixedLibrary l;
  if (!l.ok()) {
    state.SkipWithError("ffmpeg could not make the FLAC files");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const ops::SyncOptions options = l.fresh(folders);
    ops::Workspace ws = ops::loadWorkspace(l.drive(), {false, {}});
    const ops::SyncPlan plan = ops::planSync(ws, options);
    state.ResumeTiming();
    const ops::SyncReport report = ops::applySync(ws, options, &plan);
    if (!report.ok()) state.SkipWithError(report.message().c_str());
  }
}

void BM_SyncApplyConvertOnly(benchmark::State& state) { applyBench(state, {"flac"}); }
void BM_SyncApplyCopyOnly(benchmark::State& state) { applyBench(state, {"mp3"}); }
void BM_SyncApplyBoth(benchmark::State& state) { applyBench(state, {"flac", "mp3"}); }
BENCHMARK(BM_SyncApplyConvertOnly)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_SyncApplyCopyOnly)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_SyncApplyBoth)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

// The labels of the first sync are drawn with Qt's font engine, which wants an application.
int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
