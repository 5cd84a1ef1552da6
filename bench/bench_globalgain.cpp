// The lossless levelling of an MP3 copy against its yardstick: a plain copy
// through a buffer of the same size, from and to the same disk.
//
// usage: TMPDIR=/a/disk/folder bench_globalgain [benchmark options]
//
// The file (about 50 MB: an ID3v2 tag, an Info frame, then MPEG-1 Layer III
// frames at 128 kbit/s whose side information and bodies are random, and an
// ID3v1 tag) is made in $TMPDIR once; each run writes its copy beside it and
// leaves it to the page cache, as an unflushed copy to the player does. The
// goal: the levelled copy within about 10 % of the plain one.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "metadata/globalgain.h"
#include "platform/uniquefd.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFrames = 120'000;  // 417 or 418 bytes each: about 50 MB
constexpr int kSteps = -3;

std::string frameBytes(std::mt19937& random, bool padded) {
  std::string frame(padded ? 418 : 417, '\0');
  frame[0] = '\xFF';
  frame[1] = '\xFB';
  frame[2] = padded ? '\x92' : '\x90';
  frame[3] = '\x64';  // joint stereo
  for (std::size_t i = 4; i < frame.size(); ++i) frame[i] = static_cast<char>(random());
  return frame;
}

class Recording {
 public:
  Recording() {
    std::string tmpl = (fs::temp_directory_path() / "trackdeck-gain-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    base_ = tmpl;
    std::ofstream out(source(), std::ios::binary);
    std::string tag = std::string("ID3\x04\0\0\0\0\x10\0", 10) + std::string(2048, '\0');
    out << tag;
    std::mt19937 random(11);
    std::string info = frameBytes(random, false);
    std::fill(info.begin() + 4, info.end(), '\0');
    info.replace(36, 4, "Info");
    out << info;
    // At 44.1 kHz most frames carry the padding byte that keeps the rate.
    for (std::size_t f = 0; f < kFrames; ++f) out << frameBytes(random, f % 25 != 0);
    out << "TAG" << std::string(125, '\0');
  }
  ~Recording() { fs::remove_all(base_); }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  [[nodiscard]] fs::path source() const { return base_ / "source.mp3"; }
  [[nodiscard]] fs::path target() const { return base_ / "copy.mp3"; }
  [[nodiscard]] std::int64_t size() const {
    return static_cast<std::int64_t>(fs::file_size(source()));
  }

 private:
  fs::path base_;
};

const Recording& recording() {
  static const Recording made;
  return made;
}

bool plainCopy(const fs::path& from, const fs::path& to) {
  const platform::UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  const platform::UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!in.valid() || !out.valid()) return false;
  std::vector<char> buffer(metadata::kGainCopyBytes);
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
    if (n <= 0) return n == 0;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w =
          ::write(out.get(), buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w <= 0) return false;
      done += w;
    }
  }
}

void BM_PlainCopy(benchmark::State& state) {
  const Recording& r = recording();
  for (auto _ : state) {
    if (!plainCopy(r.source(), r.target())) state.SkipWithError("copy failed");
  }
  state.SetBytesProcessed(state.iterations() * r.size());
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyWithGain(benchmark::State& state) {
  const Recording& r = recording();
  metadata::GainReport report;
  for (auto _ : state) {
    std::string why;
    if (!metadata::copyWithGain(r.source(), r.target(), kSteps, &why, &report))
      state.SkipWithError(why.c_str());
  }
  if (report.levelledFrames != static_cast<std::int64_t>(kFrames))
    state.SkipWithError("not every frame was levelled");
  state.SetBytesProcessed(state.iterations() * r.size());
}
BENCHMARK(BM_CopyWithGain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
