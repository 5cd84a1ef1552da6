// One conversion: FFmpeg decodes and resamples, LAME encodes, TagLib and the ID3v1 writer tag.
#include "convert/transcoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "convert/audioinput.h"
#include "convert/coverart.h"
#include "convert/mp3encoder.h"
#include "convert/mp3tags.h"
#include "convert/tempoutput.h"

namespace convert {

namespace {

// Encoded bytes are gathered and written in pieces of about this size.
constexpr std::size_t kWriteChunk = 256 * 1024;
// A stream may end this much before its stated length (encoder delay, rounding)
// and still count as whole.
constexpr double kShortfallSeconds = 0.1;
constexpr double kShortfallShare = 0.01;

// Decoded frames to MP3 bytes: resampled to 44.1 kHz float, stereo, or mono
// handed to both sides (an up-mix would lower its level).
class PcmToMp3 {
 public:
  explicit PcmToMp3(const ConvertOptions& options)
      : encoder_(options), gain_(options.gainDb != 0 ? std::pow(10.0, options.gainDb / 20) : 1) {}

  [[nodiscard]] bool ok() const { return encoder_.ok(); }

  [[nodiscard]] bool add(const AVFrame& frame, std::string& out) {
    if (!resampler_ || frame.format != inFormat_ || frame.sample_rate != inRate_ ||
        frame.ch_layout.nb_channels != inChannels_) {
      // A chained stream changed its form: finish the old one first.
      if (resampler_ && !convert(nullptr, 0, out)) return false;
      if (!configure(frame)) return false;
    }
    return convert(const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples, out);
  }

  [[nodiscard]] bool finish(std::string& out) {
    return (!resampler_ || convert(nullptr, 0, out)) && encoder_.flush(out);
  }

  [[nodiscard]] std::string infoFrame() const { return encoder_.infoFrame(); }

 private:
  [[nodiscard]] bool configure(const AVFrame& frame) {
    AVChannelLayout in{};
    const std::unique_ptr<AVChannelLayout, ChannelLayoutFreer> holdIn(&in);
    if (!orderedLayout(frame.ch_layout, in)) return false;
    outChannels_ = frame.ch_layout.nb_channels == 1 ? 1 : 2;
    AVChannelLayout out{};
    av_channel_layout_default(&out, outChannels_);
    SwrContext* raw = nullptr;
    const int made = swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_FLTP, Mp3Encoder::kSampleRate,
                                         &in, static_cast<AVSampleFormat>(frame.format),
                                         frame.sample_rate, 0, nullptr);
    resampler_.reset(raw);
    if (made < 0 || swr_init(resampler_.get()) < 0) return false;
    inFormat_ = frame.format;
    inRate_ = frame.sample_rate;
    inChannels_ = frame.ch_layout.nb_channels;
    return true;
  }

  // in null: what the resampler still holds.
  [[nodiscard]] bool convert(const std::uint8_t** in, int count, std::string& out) {
    const int capacity = swr_get_out_samples(resampler_.get(), count);
    if (capacity <= 0) return capacity == 0;
    left_.resize(static_cast<std::size_t>(capacity));
    right_.resize(static_cast<std::size_t>(capacity));
    std::uint8_t* planes[] = {reinterpret_cast<std::uint8_t*>(left_.data()),
                              reinterpret_cast<std::uint8_t*>(right_.data())};
    const int made = swr_convert(resampler_.get(), planes, capacity, in, count);
    if (made <= 0) return made == 0;
    const float* right = outChannels_ == 2 ? right_.data() : left_.data();
    if (gain_ != 1) {
      amplify(left_.data(), made);
      if (outChannels_ == 2) amplify(right_.data(), made);
    }
    return encoder_.encode(left_.data(), right, made, out);
  }

  // The levelling gain keeps under full scale by itself; the clamp catches
  // what the resampler's ringing adds past it.
  void amplify(float* samples, int count) const {
    const auto gain = static_cast<float>(gain_);
    for (int i = 0; i < count; ++i) samples[i] = std::clamp(samples[i] * gain, -1.0f, 1.0f);
  }

  Mp3Encoder encoder_;
  ResamplerPtr resampler_;
  int inFormat_ = -1;
  int inRate_ = 0;
  int inChannels_ = 0;
  int outChannels_ = 2;
  double gain_ = 1;
  std::vector<float> left_;
  std::vector<float> right_;
};

std::string minutes(double seconds) {
  const long whole = std::lround(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

class Transcode {
 public:
  Transcode(const std::filesystem::path& source, const std::filesystem::path& target,
            const ConvertOptions& options, const ConvertControl& control)
      : source_(source), target_(target), options_(options), control_(control) {}

  ConvertResult run() {
    result_.ok = steps();
    return result_;
  }

 private:
  [[nodiscard]] bool steps() {
    const AudioInput input(source_);
    if (!input.ok()) return fail(input.problem());
    const SourceTags tags = readSourceTags(source_);
    const AVStream* picture = options_.keepCover ? input.coverStream() : nullptr;
    const std::string id3v2 = renderId3v2(tags, picture != nullptr ? jpegCover(*picture) : "");
    PcmToMp3 pcm(options_);
    if (!pcm.ok()) return fail("the MP3 encoder does not start");
    TempOutput out(target_);
    if (!out.ok() || !out.append(id3v2)) return fail(out.problem());
    if (!decodeAll(input, pcm, out)) return false;
    std::string tail;
    if (!pcm.finish(tail)) return fail("the MP3 encoder failed");
    if (!out.append(tail) ||
        !out.overwrite(static_cast<std::int64_t>(id3v2.size()), pcm.infoFrame()) ||
        !out.append(renderId3v1(tags)) || !out.commit())
      return fail(out.problem());
    return true;
  }

  [[nodiscard]] bool fail(std::string problem) {
    result_.problem = std::move(problem);
    return false;
  }

  [[nodiscard]] bool cancelled() {
    if (control_.cancel == nullptr || !control_.cancel->load()) return false;
    result_.cancelled = true;
    result_.problem = "cancelled";
    return true;
  }

  // Every packet of the audio stream through the decoder into pcm and out.
  [[nodiscard]] bool decodeAll(const AudioInput& input, PcmToMp3& pcm, TempOutput& out) {
    const PacketPtr packet(av_packet_alloc());
    const FramePtr frame(av_frame_alloc());
    if (!packet || !frame) return fail("out of memory");
    AVCodecContext* decoder = input.decoder();
    const double length = input.seconds();
    std::string pending;
    for (;;) {
      if (cancelled()) return false;
      const int read = av_read_frame(input.format(), packet.get());
      // Damaged data ends the usable stream; the length check below tells a cut-short file.
      if (read == AVERROR_EOF || read == AVERROR_INVALIDDATA) break;
      if (read < 0) return fail("cannot read the file: " + avError(read));
      const bool ours = packet->stream_index == input.streamIndex();
      // A damaged packet is skipped, as players do, and counted to be told.
      if (ours && (packet->flags & AV_PKT_FLAG_CORRUPT) != 0) ++damaged_;
      if (ours && avcodec_send_packet(decoder, packet.get()) < 0) ++damaged_;
      if (ours && !drain(input, *frame, pcm, pending)) return false;
      av_packet_unref(packet.get());
      if (pending.size() >= kWriteChunk && !flushPending(out, pending)) return false;
    }
    if (avcodec_send_packet(decoder, nullptr) >= 0 && !drain(input, *frame, pcm, pending))
      return false;
    if (!flushPending(out, pending)) return false;
    if (!wholeStream(length)) return false;
    if (damaged_ > 0) result_.warning = damageWarning(length);
    return true;
  }

  [[nodiscard]] bool drain(const AudioInput& input, AVFrame& frame, PcmToMp3& pcm,
                           std::string& pending) {
    AVCodecContext* decoder = input.decoder();
    for (;;) {
      const int received = avcodec_receive_frame(decoder, &frame);
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
      // A frame the decoder rejects (a failed checksum) is lost, not the rest.
      if (received < 0) {
        ++damaged_;
        break;
      }
      if (frame.decode_error_flags != 0) ++damaged_;
      if (cancelled()) return false;
      if (frame.sample_rate > 0)
        decoded_ += static_cast<double>(frame.nb_samples) / frame.sample_rate;
      const bool added = pcm.add(frame, pending);
      av_frame_unref(&frame);
      if (!added) return fail("the audio cannot be resampled or encoded");
      if (control_.progress) control_.progress(input.fractionDone(decoded_));
    }
    return true;
  }

  [[nodiscard]] bool flushPending(TempOutput& out, std::string& pending) {
    if (!out.append(pending)) return fail(out.problem());
    pending.clear();
    return true;
  }

  [[nodiscard]] std::string damageWarning(double length) const {
    std::string text = "damaged audio data was skipped (" + std::to_string(damaged_) +
                       (damaged_ == 1 ? " place" : " places") + ")";
    if (length > 0 && decoded_ < length) {
      char shorter[64];
      std::snprintf(shorter, sizeof shorter, ": the track is %.2f s shorter than the file's length",
                    length - decoded_);
      text += shorter;
    }
    return text;
  }

  [[nodiscard]] bool wholeStream(double length) {
    if (decoded_ <= 0) return fail("no audio could be decoded");
    if (length > 0 && decoded_ < length - kShortfallSeconds - kShortfallShare * length) {
      return fail("the audio stops at " + minutes(decoded_) + " of " + minutes(length) +
                  ": the file is damaged or cut short");
    }
    return true;
  }

  const std::filesystem::path& source_;
  const std::filesystem::path& target_;
  const ConvertOptions& options_;
  const ConvertControl& control_;
  double decoded_ = 0;
  int damaged_ = 0;  // packets and frames the decoder could not use
  ConvertResult result_;
};

// The stretch the sample takes; a shorter file is encoded whole.
constexpr double kSampleSeconds = 2.0;
// Where the stretch starts, as a share of the length: past a quiet intro.
constexpr double kSampleAt = 0.4;

// Encoded bytes for what the decoder gives from its current position, until
// kSampleSeconds are decoded; the seconds decoded in *seconds.
std::size_t encodedSample(const AudioInput& input, PcmToMp3& pcm, double* seconds) {
  const PacketPtr packet(av_packet_alloc());
  const FramePtr frame(av_frame_alloc());
  if (!packet || !frame) return 0;
  std::string out;
  *seconds = 0;
  while (*seconds < kSampleSeconds && av_read_frame(input.format(), packet.get()) >= 0) {
    if (packet->stream_index == input.streamIndex() &&
        avcodec_send_packet(input.decoder(), packet.get()) >= 0) {
      while (avcodec_receive_frame(input.decoder(), frame.get()) >= 0) {
        if (frame->sample_rate > 0)
          *seconds += static_cast<double>(frame->nb_samples) / frame->sample_rate;
        const bool added = pcm.add(*frame, out);
        av_frame_unref(frame.get());
        if (!added) return 0;
      }
    }
    av_packet_unref(packet.get());
  }
  return pcm.finish(out) ? out.size() : 0;
}

}  // namespace

double sampledKbps(const std::filesystem::path& source, const ConvertOptions& options) {
  const AudioInput input(source);
  if (!input.ok()) return 0;
  PcmToMp3 pcm(options);
  if (!pcm.ok()) return 0;
  const double length = input.seconds();
  if (length > kSampleSeconds / (1 - kSampleAt)) {
    const auto at = static_cast<std::int64_t>(length * kSampleAt * AV_TIME_BASE);
    // A file that does not seek is sampled from its start.
    if (av_seek_frame(input.format(), -1, at, AVSEEK_FLAG_BACKWARD) >= 0)
      avcodec_flush_buffers(input.decoder());
  }
  double seconds = 0;
  const std::size_t bytes = encodedSample(input, pcm, &seconds);
  return seconds > 0 ? static_cast<double>(bytes) * 8 / seconds / 1000 : 0;
}

ConvertResult convertToMp3(const std::filesystem::path& source, const std::filesystem::path& target,
                           const ConvertOptions& options, const ConvertControl& control) {
  ConvertResult result = Transcode(source, target, options, control).run();
  if (result.ok && control.progress) control.progress(1.0);
  return result;
}

}  // namespace convert
