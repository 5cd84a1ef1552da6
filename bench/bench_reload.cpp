// The reload of a full player as F5 and every command run it: 999 stored tracks
// summarised from their files, then the playlists.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ops/workspacestate.h"
#include "platform/drive.h"

namespace {

namespace fs = std::filesystem;

// A temporary drive holding count copies of a VBR fixture and the index naming them.
class BenchDrive {
 public:
  explicit BenchDrive(int count) {
    std::string tmpl = (fs::temp_directory_path() / "trackdeck-bench-XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    fs::create_directories(root_ / "MUSIC");
    const fs::path source = fs::path(TRACKDECK_SOURCE_DIR) / "tests" / "fixtures" / "vbr_xing.mp3";
    std::ofstream index(root_ / "H2.PL", std::ios::binary);
    index << count << '\n';
    for (int n = 1; n <= count; ++n) {
      char name[24];
      std::snprintf(name, sizeof name, "TRACK%03d.MP3", n);
      fs::copy_file(source, root_ / "MUSIC" / name);
      index << name << '\n';
    }
  }
  ~BenchDrive() { fs::remove_all(root_); }
  [[nodiscard]] platform::Drive drive() const { return platform::Drive('e', root_); }

 private:
  fs::path root_;
};

void BM_ReloadTrackIndex(benchmark::State& state) {
  const BenchDrive player(static_cast<int>(state.range(0)));
  const platform::Drive drive = player.drive();
  for (auto _ : state) benchmark::DoNotOptimize(ops::loadWorkspace(drive));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReloadTrackIndex)->Arg(100)->Arg(999)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
