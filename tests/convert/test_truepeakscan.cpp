// The true peak found on the stretches an estimate picks is libebur128's over the whole stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "convert/truepeakscan.h"

namespace {

constexpr unsigned kRate = 44100;

// libebur128's true peak of interleaved stereo fed whole.
double fullPeak(const std::vector<float>& samples) {
  const convert::MeterPtr meter(ebur128_init(2, kRate, EBUR128_MODE_TRUE_PEAK));
  EXPECT_EQ(ebur128_add_frames_float(meter.get(), samples.data(), samples.size() / 2),
            EBUR128_SUCCESS);
  double peak = 0;
  for (unsigned c = 0; c < 2; ++c) {
    double channel = 0;
    EXPECT_EQ(ebur128_true_peak(meter.get(), c, &channel), EBUR128_SUCCESS);
    peak = std::max(peak, channel);
  }
  return peak;
}

// The scan's figure, fed in pieces of the given frames.
double scannedPeak(const std::vector<float>& samples, std::size_t piece) {
  convert::TruePeakScan scan(2, kRate);
  EXPECT_TRUE(scan.ok());
  for (std::size_t at = 0; at < samples.size() / 2; at += piece)
    EXPECT_TRUE(scan.add(samples.data() + at * 2, std::min(piece, samples.size() / 2 - at)));
  double peak = -1;
  EXPECT_TRUE(scan.finish(peak));
  return peak;
}

// Seconds of stereo silence with f(frame, channel) written over it.
template <typename F>
std::vector<float> signal(double seconds, F f) {
  std::vector<float> samples(static_cast<std::size_t>(seconds * kRate) * 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(f(i / 2, static_cast<unsigned>(i % 2)));
  return samples;
}

}  // namespace

TEST(TruePeakScan, FindsLibebur128sPeakOfTheWholeStream) {
  std::mt19937 random(11);
  std::normal_distribution<double> noise(0, 0.08);
  const double pi = std::numbers::pi;
  struct Row {
    const char* name;
    std::vector<float> samples;
  };
  const Row rows[] = {
      {"noise", signal(20, [&](std::size_t, unsigned) { return noise(random); })},
      {"noise with a spike late on the right",
       signal(20, [&](std::size_t n,
                      unsigned c) { return c == 1 && n == 15 * kRate + 7 ? 0.9 : noise(random); })},
      // Samples at 0.707 of a peak that falls between them.
      {"a quarter of the rate, 45 degrees off",
       signal(3, [&](std::size_t n, unsigned) { return 0.8 * std::sin(pi / 2 * n + pi / 4); })},
      // Near half the rate, where interpolators differ most.
      {"bursts near half the rate", signal(5,
                                           [&](std::size_t n, unsigned c) {
                                             const bool burst = (n / 4000) % 5 == c;
                                             return burst ? 0.6 * std::sin(0.97 * pi * n + 0.3)
                                                          : noise(random) * 0.1;
                                           })},
      {"quiet, then loud at the very end",
       signal(4, [&](std::size_t n, unsigned) { return n + 3 >= 4 * kRate ? -0.7 : 0.01; })},
      {"a peak right at the start",
       signal(2, [&](std::size_t n, unsigned) { return n == 0 ? 0.5 : noise(random) * 0.2; })},
      {"silence", signal(2, [](std::size_t, unsigned) { return 0.0; })},
  };
  for (const Row& row : rows) {
    const double full = fullPeak(row.samples);
    for (const std::size_t piece : {std::size_t{kRate}, std::size_t{1000}, std::size_t{7}})
      EXPECT_DOUBLE_EQ(scannedPeak(row.samples, piece), full)
          << row.name << ", pieces of " << piece;
  }
}
