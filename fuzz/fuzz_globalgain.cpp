// Fuzzes the levelling rewrite: the whole file at once and the same bytes fed
// in pieces, as a streamed copy feeds them, must give the same bytes and report.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "metadata/bytesource.h"
#include "metadata/globalgain.h"
#include "metadata/streambounds.h"

namespace {

bool sameReport(const metadata::GainReport& a, const metadata::GainReport& b) {
  return a.levelledFrames == b.levelledFrames && a.clampedGains == b.clampedGains &&
         a.otherLayerFrames == b.otherLayerFrames && a.badCrcFrames == b.badCrcFrames &&
         a.headerFrame == b.headerFrame && a.freeFormat == b.freeFormat;
}

}  // namespace

// The first byte gives the steps, the second the piece size (above two of the
// longest frames, as the feed asks); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int steps = static_cast<std::int8_t>(data[0]);
  std::vector<std::uint8_t> buffer(4096 + std::size_t{data[1]} * 61);
  const std::vector<std::uint8_t> original(data + 2, data + size);

  std::vector<std::uint8_t> whole = original;
  const metadata::GainReport wholeReport = metadata::applyGlobalGain(whole, steps);
  if (steps == 0 && whole != original) __builtin_trap();

  metadata::MemorySource src(
      std::string_view(reinterpret_cast<const char*>(original.data()), original.size()));
  const metadata::StreamBounds bounds = metadata::streamBounds(src);
  metadata::GlobalGainRewriter rewriter(steps, bounds.start, bounds.end);
  std::vector<std::uint8_t> pieces;
  std::size_t at = 0;
  std::size_t kept = 0;
  while (at < original.size()) {
    const std::size_t want = std::min(buffer.size() - kept, original.size() - at - kept);
    std::memcpy(buffer.data() + kept, original.data() + at + kept, want);
    const std::size_t filled = kept + want;
    const std::size_t ready =
        rewriter.feed(std::span(buffer.data(), filled), static_cast<std::int64_t>(at),
                      at + filled == original.size());
    if (ready == 0 && filled == buffer.size()) __builtin_trap();  // no progress
    pieces.insert(pieces.end(), buffer.begin(),
                  buffer.begin() + static_cast<std::ptrdiff_t>(ready));
    kept = filled - ready;
    std::memmove(buffer.data(), buffer.data() + ready, kept);
    at += ready;
  }
  if (pieces != whole || !sameReport(rewriter.report(), wholeReport)) __builtin_trap();
  return 0;
}
