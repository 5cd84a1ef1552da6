// Owners of FFmpeg, LAME and libebur128 objects: each freed by its own function on every path.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <ebur128.h>
#include <lame/lame.h>

#include <memory>
#include <string>

namespace convert {

struct FormatCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ResamplerFreer {
  void operator()(SwrContext* context) const { swr_free(&context); }
};
struct ScalerFreer {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct LameCloser {
  void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
struct MeterFreer {
  void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
struct ChannelLayoutFreer {
  void operator()(AVChannelLayout* layout) const { av_channel_layout_uninit(layout); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFreer>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFreer>;
using LamePtr = std::unique_ptr<lame_global_flags, LameCloser>;
using MeterPtr = std::unique_ptr<ebur128_state, MeterFreer>;

// A frame's channel layout copied into an empty one; channels without a
// stated order are taken in the usual one for their count.
[[nodiscard]] inline bool orderedLayout(const AVChannelLayout& from, AVChannelLayout& to) {
  if (from.order != AV_CHANNEL_ORDER_UNSPEC) return av_channel_layout_copy(&to, &from) >= 0;
  av_channel_layout_default(&to, from.nb_channels);
  return true;
}

// FFmpeg's error code in words.
[[nodiscard]] inline std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace convert
