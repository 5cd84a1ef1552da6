// The true peak of a stream through libebur128, computed only where it can be the highest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "convert/avholders.h"

namespace convert {

// libebur128's 4x oversampled true peak costs several times the decoding of an
// MP3. A cheap estimate of each stretch's peak picks the stretches that can
// hold the highest one, and only those go through libebur128 (with enough of
// the audio around them that its interpolator sees the stream unbroken): the
// figure is libebur128's, at a fraction of the work.
class TruePeakScan {
 public:
  TruePeakScan(unsigned channels, unsigned long sampleRate);
  TruePeakScan(const TruePeakScan&) = delete;
  TruePeakScan& operator=(const TruePeakScan&) = delete;

  [[nodiscard]] bool ok() const { return meter_ != nullptr; }
  // Interleaved samples, frames of all channels. False when libebur128 fails.
  [[nodiscard]] bool add(const float* samples, std::size_t frames);
  // The highest true peak, linear (1 is full scale), once the stream has ended.
  [[nodiscard]] bool finish(double& peak);

 private:
  // The estimate's interpolator: 3 points between samples, from 12 around them.
  static constexpr int kTaps = 12;
  using Phases = std::array<std::array<float, kTaps>, 3>;

  [[nodiscard]] bool scan(std::size_t end);
  [[nodiscard]] double estimate(std::size_t from, std::size_t to, double below);
  // The highest of the 3 points between channel_[m] and channel_[m + 1].
  [[nodiscard]] float pointsAt(std::size_t m) const;
  [[nodiscard]] bool measure(std::size_t from, std::size_t to);

  MeterPtr meter_;
  unsigned channels_;
  Phases phases_{};
  // The most an interpolated point exceeds the samples around it.
  double overshoot_ = 1;
  // The stream's last frames and the new ones, interleaved; scanned up to
  // where the frames after still hold the interpolators' reach.
  std::vector<float> window_;
  std::size_t scanned_ = 0;     // frames of window_ done
  std::size_t end_ = SIZE_MAX;  // the stream's last frame in window_, once it has ended
  std::vector<float> channel_;
  double peak_ = 0;
};

}  // namespace convert
