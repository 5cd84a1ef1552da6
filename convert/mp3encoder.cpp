// MP3 encoding with LAME.
#include "convert/mp3encoder.h"

#include <algorithm>
#include <mutex>

namespace convert {

namespace {

// LAME fills tables shared by every encoder on its first setup.
std::mutex& setupLock() {
  static std::mutex lock;
  return lock;
}

LamePtr configured(const ConvertOptions& options) {
  // The lock is held from lame_init through lame_init_params, so only one encoder at a time fills
  // the shared tables.
  const std::lock_guard hold(setupLock());
  LamePtr lame(lame_init());
  if (!lame) return nullptr;
  // Equal input and output rates keep LAME from resampling, so callers must already supply 44.1
  // kHz audio.
  lame_set_in_samplerate(lame.get(), Mp3Encoder::kSampleRate);
  lame_set_out_samplerate(lame.get(), Mp3Encoder::kSampleRate);
  lame_set_num_channels(lame.get(), 2);
  lame_set_mode(lame.get(), JOINT_STEREO);
  // The tags are written by the converter, in the forms the tool reads.
  lame_set_write_id3tag_automatic(lame.get(), 0);
  // This leaves the blank first frame that infoFrame later supplies the contents for.
  lame_set_bWriteVbrTag(lame.get(), 1);
  if (options.mode == ConvertOptions::Mode::Cbr) {
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), nearestCbrBitrate(options.bitrate));
  } else {
    lame_set_VBR(lame.get(), vbr_default);
    lame_set_VBR_quality(lame.get(), static_cast<float>(std::clamp(options.quality, 0, 9)));
  }
  // Any failure yields null, which ok() then reports.
  if (lame_init_params(lame.get()) < 0) return nullptr;
  return lame;
}

// LAME's own bound for the bytes count samples can give.
std::size_t worstCase(int count) { return static_cast<std::size_t>(count) * 5 / 4 + 7200; }

}  // namespace

Mp3Encoder::Mp3Encoder(const ConvertOptions& options) : lame_(configured(options)) {}

bool Mp3Encoder::encode(const float* left, const float* right, int count, std::string& out) {
  const std::size_t at = out.size();
  // Room for the worst case is reserved, then trimmed to what LAME wrote; a failure trims back to
  // the old size, so out keeps only its earlier bytes.
  out.resize(at + worstCase(count));
  const int made = lame_encode_buffer_ieee_float(lame_.get(), left, right, count,
                                                 reinterpret_cast<unsigned char*>(out.data() + at),
                                                 static_cast<int>(out.size() - at));
  out.resize(at + static_cast<std::size_t>(std::max(made, 0)));
  return made >= 0;
}

bool Mp3Encoder::flush(std::string& out) {
  const std::size_t at = out.size();
  // A flush encodes no new samples, so the fixed part of the bound is enough.
  out.resize(at + worstCase(0));
  const int made = lame_encode_flush(lame_.get(), reinterpret_cast<unsigned char*>(out.data() + at),
                                     static_cast<int>(out.size() - at));
  out.resize(at + static_cast<std::size_t>(std::max(made, 0)));
  return made >= 0;
}

std::string Mp3Encoder::infoFrame() const {
  // The first call, with no buffer, asks for the frame's size; the second fills it, and the result
  // is cut to what was actually written.
  std::string frame(lame_get_lametag_frame(lame_.get(), nullptr, 0), '\0');
  const std::size_t made = lame_get_lametag_frame(
      lame_.get(), reinterpret_cast<unsigned char*>(frame.data()), frame.size());
  frame.resize(std::min(made, frame.size()));
  return frame;
}

}  // namespace convert
