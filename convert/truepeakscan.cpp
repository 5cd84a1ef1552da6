// True peak by libebur128 on the stretches a cheap estimate cannot rule out.
#include "convert/truepeakscan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace convert {

namespace {

// Frames of stream kept before a stretch for libebur128's interpolator to
// settle on (its memory is 13 frames at 4x, 25 at 2x), and frames after it for the points it
// outputs late; both past the estimate's reach of 6.
constexpr std::size_t kContext = 32;
constexpr std::size_t kReach = 32;
// Stretches small enough that a loud moment does not drag much quiet audio
// through libebur128.
constexpr std::size_t kStretch = 2048;
// How far under libebur128's figure the estimate may fall: a stretch this
// close to the highest peak found is measured.
constexpr double kMarginDb = 1.0;
// The estimate's taps reach from 5 samples before a point to 6 after; its
// buffer holds this many more on each side of a stretch.
constexpr std::size_t kBefore = 5;
constexpr std::size_t kAfter = 6;
constexpr std::size_t kPad = 12;

}  // namespace

TruePeakScan::TruePeakScan(unsigned channels, unsigned long sampleRate)
    : meter_(ebur128_init(channels, sampleRate, EBUR128_MODE_TRUE_PEAK)),
      channels_(channels),
      window_(kContext * channels, 0.0f),
      scanned_(kContext) {
  // A Hann-windowed sinc at a quarter, a half and three quarters of a sample.
  constexpr double kHalfWidth = kTaps / 2 + 0.5;
  for (std::size_t p = 0; p < phases_.size(); ++p) {
    double sum = 0;
    for (int k = 0; k < kTaps; ++k) {
      const double t = (k - static_cast<int>(kBefore)) - (p + 1) / 4.0;
      const double x = std::numbers::pi * t;
      const double value =
          std::sin(x) / x * 0.5 * (1 + std::cos(std::numbers::pi * t / kHalfWidth));
      phases_[p][static_cast<std::size_t>(k)] = static_cast<float>(value);
      sum += std::abs(value);
    }
    overshoot_ = std::max(overshoot_, sum);
  }
}

bool TruePeakScan::add(const float* samples, std::size_t frames) {
  window_.insert(window_.end(), samples, samples + frames * channels_);
  const std::size_t total = window_.size() / channels_;
  if (total < scanned_ + kReach) return true;
  if (!scan(total - kReach)) return false;
  // Keep what the next stretch needs before it.
  const std::size_t drop = scanned_ - kContext;
  window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(drop * channels_));
  scanned_ -= drop;
  return true;
}

bool TruePeakScan::finish(double& peak) {
  // The estimate reads on past the last frame, as if into silence; libebur128
  // gets only the stream, as when fed it whole.
  const std::size_t total = window_.size() / channels_;
  window_.insert(window_.end(), kReach * channels_, 0.0f);
  end_ = total;
  if (!scan(total)) return false;
  peak = peak_;
  return true;
}

bool TruePeakScan::scan(std::size_t end) {
  const double factor = std::pow(10.0, -kMarginDb / 20);
  while (scanned_ < end) {
    const std::size_t to = std::min(end, scanned_ + kStretch);
    const double below = peak_ * factor;
    const double estimated = estimate(scanned_, to, below);
    if (estimated > 0 && estimated >= below && !measure(scanned_, to)) return false;
    scanned_ = to;
  }
  return true;
}

// The highest sample or interpolated point of frames [from, to) and the
// points just around them, where it may reach below; less than below when none can.
double TruePeakScan::estimate(std::size_t from, std::size_t to, double below) {
  // No interpolated point exceeds the samples its taps reach by more than overshoot_.
  const auto low = static_cast<float>(below / overshoot_);
  const std::size_t length = to - from;
  channel_.resize(length + 2 * kPad);
  float highest = 0;
  for (unsigned c = 0; c < channels_; ++c) {
    for (std::size_t i = 0; i < channel_.size(); ++i)
      channel_[i] = window_[(from - kPad + i) * channels_ + c];
    std::size_t done = 0;  // points before this one are estimated
    for (std::size_t n = kPad; n < kPad + length; ++n) {
      const float level = std::abs(channel_[n]);
      if (level < low) continue;
      highest = std::max(highest, level);
      // The points m (between samples m and m + 1) whose taps reach sample n.
      for (std::size_t m = std::max(done, n - kAfter); m <= n + kBefore; ++m)
        highest = std::max(highest, pointsAt(m));
      done = n + kBefore + 1;
    }
  }
  return highest;
}

float TruePeakScan::pointsAt(std::size_t m) const {
  const float* samples = channel_.data() + m - kBefore;
  float highest = 0;
  for (const auto& taps : phases_) {
    float sum = 0;
    for (std::size_t k = 0; k < taps.size(); ++k) sum += taps[k] * samples[k];
    highest = std::max(highest, std::abs(sum));
  }
  return highest;
}

bool TruePeakScan::measure(std::size_t from, std::size_t to) {
  const float* context = window_.data() + (from - kContext) * channels_;
  // The first call only brings the interpolator to this place of the stream.
  if (ebur128_add_frames_float(meter_.get(), context, kContext) != EBUR128_SUCCESS ||
      ebur128_add_frames_float(meter_.get(), context + kContext * channels_,
                               std::min(to + kReach, end_) - from) != EBUR128_SUCCESS)
    return false;
  for (unsigned c = 0; c < channels_; ++c) {
    double channelPeak = 0;
    if (ebur128_prev_true_peak(meter_.get(), c, &channelPeak) == EBUR128_SUCCESS)
      peak_ = std::max(peak_, channelPeak);
  }
  return true;
}

}  // namespace convert
