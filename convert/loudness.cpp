// Loudness measured on the decoded audio: FFmpeg decodes, libebur128 gates and finds the true peak.
#include "convert/loudness.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "convert/audioinput.h"
#include "convert/gaintags.h"
#include "convert/truepeakscan.h"

namespace convert {

namespace {

// The samples gathered before the meter takes them: its work per call is then
// spread over many frames of the decoder.
constexpr double kBlockSeconds = 1.0;

// Where BS.1770 places a channel: surrounds weigh more, the LFE not at all,
// other heights and sides as a front channel.
int placeOf(AVChannel channel) {
  switch (channel) {
    case AV_CHAN_FRONT_LEFT:
      return EBUR128_LEFT;
    case AV_CHAN_FRONT_RIGHT:
      return EBUR128_RIGHT;
    case AV_CHAN_LOW_FREQUENCY:
    case AV_CHAN_LOW_FREQUENCY_2:
      return EBUR128_UNUSED;
    case AV_CHAN_BACK_LEFT:
    case AV_CHAN_SIDE_LEFT:
      return EBUR128_LEFT_SURROUND;
    case AV_CHAN_BACK_RIGHT:
    case AV_CHAN_SIDE_RIGHT:
      return EBUR128_RIGHT_SURROUND;
    default:
      return EBUR128_CENTER;
  }
}

// Decoded frames, as packed float at their own rate, into one meter per run
// of the same form (a chained stream may change it midway).
class Meter {
 public:
  Meter() = default;
  Meter(const Meter&) = delete;
  Meter& operator=(const Meter&) = delete;
  ~Meter() { av_channel_layout_uninit(&inLayout_); }

  [[nodiscard]] bool add(const AVFrame& frame) {
    if (!resampler_ || frame.format != inFormat_ || frame.sample_rate != inRate_ ||
        !sameLayout(frame.ch_layout)) {
      if (!flush() || !endPeaks() || !configure(frame)) return false;
    }
    seconds_ += static_cast<double>(frame.nb_samples) / frame.sample_rate;
    const int capacity = swr_get_out_samples(resampler_.get(), frame.nb_samples);
    if (capacity < 0) return false;
    const std::size_t at = pending_.size();
    pending_.resize(at + static_cast<std::size_t>(capacity) * channels_);
    std::uint8_t* out[] = {reinterpret_cast<std::uint8_t*>(pending_.data() + at)};
    const int made =
        swr_convert(resampler_.get(), out, capacity,
                    const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
    if (made < 0) return false;
    pending_.resize(at + static_cast<std::size_t>(made) * channels_);
    return pending_.size() < blockSamples_ || flush();
  }

  // The figures over everything added; invalid for silence.
  [[nodiscard]] Loudness finish() {
    Loudness loudness;
    if (!flush() || !endPeaks() || meters_.empty()) {
      loudness.problem = "the audio cannot be measured";
      return loudness;
    }
    std::vector<ebur128_state*> states;
    for (const MeterPtr& meter : meters_) states.push_back(meter.get());
    double integrated = 0;
    const int done = ebur128_loudness_global_multiple(states.data(), states.size(), &integrated);
    if (done != EBUR128_SUCCESS || !std::isfinite(integrated) || peak_ <= 0) {
      loudness.problem = "the audio is silent";
      return loudness;
    }
    loudness.valid = true;
    loudness.integrated = integrated;
    loudness.truePeak = 20 * std::log10(peak_);
    loudness.seconds = seconds_;
    return loudness;
  }

 private:
  [[nodiscard]] bool sameLayout(const AVChannelLayout& layout) const {
    return av_channel_layout_compare(&layout, &inLayout_) == 0;
  }

  [[nodiscard]] bool configure(const AVFrame& frame) {
    av_channel_layout_uninit(&inLayout_);
    if (av_channel_layout_copy(&inLayout_, &frame.ch_layout) < 0 || frame.sample_rate <= 0)
      return false;
    AVChannelLayout layout{};
    const std::unique_ptr<AVChannelLayout, ChannelLayoutFreer> holdLayout(&layout);
    if (!orderedLayout(frame.ch_layout, layout)) return false;
    SwrContext* raw = nullptr;
    const int made = swr_alloc_set_opts2(&raw, &layout, AV_SAMPLE_FMT_FLT, frame.sample_rate,
                                         &layout, static_cast<AVSampleFormat>(frame.format),
                                         frame.sample_rate, 0, nullptr);
    resampler_.reset(raw);
    if (made < 0 || swr_init(resampler_.get()) < 0) return false;
    channels_ = static_cast<unsigned>(layout.nb_channels);
    MeterPtr meter(
        ebur128_init(channels_, static_cast<unsigned long>(frame.sample_rate), EBUR128_MODE_I));
    if (!meter) return false;
    // A mono track plays from both sides of the player, as loud as two channels.
    if (channels_ == 1 && ebur128_set_channel(meter.get(), 0, EBUR128_DUAL_MONO) != EBUR128_SUCCESS)
      return false;
    for (unsigned i = 0; channels_ > 1 && i < channels_; ++i) {
      const AVChannel channel = av_channel_layout_channel_from_index(&layout, i);
      if (ebur128_set_channel(meter.get(), i, placeOf(channel)) != EBUR128_SUCCESS) return false;
    }
    meters_.push_back(std::move(meter));
    peaks_ =
        std::make_unique<TruePeakScan>(channels_, static_cast<unsigned long>(frame.sample_rate));
    if (!peaks_->ok()) return false;
    inFormat_ = frame.format;
    inRate_ = frame.sample_rate;
    blockSamples_ = static_cast<std::size_t>(kBlockSeconds * frame.sample_rate) * channels_;
    pending_.reserve(blockSamples_ * 2);
    return true;
  }

  [[nodiscard]] bool flush() {
    if (pending_.empty()) return true;
    const std::size_t frames = pending_.size() / channels_;
    const bool added = ebur128_add_frames_float(meters_.back().get(), pending_.data(), frames) ==
                           EBUR128_SUCCESS &&
                       peaks_->add(pending_.data(), frames);
    pending_.clear();
    return added;
  }

  // The true peak of the run of one form that ends.
  [[nodiscard]] bool endPeaks() {
    double peak = 0;
    if (peaks_ && !peaks_->finish(peak)) return false;
    peak_ = std::max(peak_, peak);
    peaks_.reset();
    return true;
  }

  std::vector<MeterPtr> meters_;
  std::unique_ptr<TruePeakScan> peaks_;
  double peak_ = 0;  // linear, over the runs ended
  ResamplerPtr resampler_;
  AVChannelLayout inLayout_{};
  int inFormat_ = -1;
  int inRate_ = 0;
  unsigned channels_ = 0;
  std::size_t blockSamples_ = 0;
  std::vector<float> pending_;
  double seconds_ = 0;
};

class Measurement {
 public:
  Measurement(const AudioInput& input, const ConvertControl& control)
      : input_(input), control_(control) {}

  Loudness run() {
    const AudioInput& input = input_;
    const PacketPtr packet(av_packet_alloc());
    const FramePtr frame(av_frame_alloc());
    if (!packet || !frame) return failed("out of memory");
    for (;;) {
      if (cancelled()) return failed("cancelled");
      const int read = av_read_frame(input.format(), packet.get());
      // Damaged data ends the usable stream: what came before it is measured.
      if (read == AVERROR_EOF || read == AVERROR_INVALIDDATA) break;
      if (read < 0) return failed("cannot read the file: " + avError(read));
      const bool ours = packet->stream_index == input.streamIndex();
      // A damaged packet is skipped, as players do.
      const bool sent = ours && avcodec_send_packet(input.decoder(), packet.get()) >= 0;
      av_packet_unref(packet.get());
      if (sent && !drain(input, *frame)) return failed(problem_);
    }
    if (avcodec_send_packet(input.decoder(), nullptr) >= 0 && !drain(input, *frame))
      return failed(problem_);
    return meter_.finish();
  }

 private:
  [[nodiscard]] bool drain(const AudioInput& input, AVFrame& frame) {
    while (avcodec_receive_frame(input.decoder(), &frame) >= 0) {
      if (frame.sample_rate > 0)
        decoded_ += static_cast<double>(frame.nb_samples) / frame.sample_rate;
      const bool added = frame.sample_rate <= 0 || meter_.add(frame);
      av_frame_unref(&frame);
      if (!added) {
        problem_ = "the audio cannot be measured";
        return false;
      }
      if (control_.progress) control_.progress(input.fractionDone(decoded_));
      if (cancelled()) {
        problem_ = "cancelled";
        return false;
      }
    }
    return true;
  }

  [[nodiscard]] bool cancelled() const {
    return control_.cancel != nullptr && control_.cancel->load();
  }

  [[nodiscard]] Loudness failed(std::string problem) const {
    Loudness loudness;
    loudness.cancelled = cancelled();
    loudness.problem = std::move(problem);
    return loudness;
  }

  const AudioInput& input_;
  const ConvertControl& control_;
  Meter meter_;
  double decoded_ = 0;
  std::string problem_;
};

}  // namespace

Loudness measureLoudness(const std::filesystem::path& path, const ConvertControl& control) {
  // Opened first: it turns away what is not a regular audio file (a fifo
  // would hang the tag reader) before its tags are trusted.
  const AudioInput input(path);
  if (!input.ok()) {
    Loudness unreadable;
    unreadable.problem = input.problem();
    return unreadable;
  }
  Loudness loudness = loudnessFromTags(path);
  if (loudness.valid)
    loudness.seconds = input.seconds();
  else
    loudness = Measurement(input, control).run();
  if (loudness.valid && control.progress) control.progress(1.0);
  return loudness;
}

}  // namespace convert
