// Cover pictures decoded, scaled and encoded as JPEG with FFmpeg alone.
#include "convert/coverart.h"

#include <algorithm>
#include <cmath>

#include "convert/avholders.h"

namespace convert {

namespace {

// JPEG quantiser scale: small files, no visible blocks at 300 px.
constexpr int kJpegQuality = 3;

// Returns null at any failing step: no decoder, a failed open, or no frame.
FramePtr decodePicture(const AVStream& picture) {
  const AVCodec* codec = avcodec_find_decoder(picture.codecpar->codec_id);
  if (codec == nullptr) return nullptr;
  CodecPtr decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), picture.codecpar) < 0 ||
      avcodec_open2(decoder.get(), codec, nullptr) < 0)
    return nullptr;
  FramePtr frame(av_frame_alloc());
  // The stored picture packet is sent, then a null packet puts the decoder into draining, so it
  // hands out the single frame instead of holding it back.
  if (!frame || avcodec_send_packet(decoder.get(), &picture.attached_pic) < 0 ||
      avcodec_send_packet(decoder.get(), nullptr) < 0 ||
      avcodec_receive_frame(decoder.get(), frame.get()) < 0)
    return nullptr;
  return frame;
}

// Both sides scaled by one factor so that neither exceeds the limit.
std::pair<int, int> fittedSize(int width, int height) {
  // For example, 1200x800 gives factor 0.25 and 300x200. 3000x1 gives a rounded height of 0, which
  // is raised to 1.
  const int longest = std::max(width, height);
  // Never scaled up: 200x150 stays 200x150.
  if (longest <= kCoverMaxSide) return {width, height};
  const double factor = static_cast<double>(kCoverMaxSide) / longest;
  return {std::max(1, static_cast<int>(std::lround(width * factor))),
          std::max(1, static_cast<int>(std::lround(height * factor)))};
}

// Even at the same size, this step converts to the requested pixel format.
FramePtr scaled(const AVFrame& source, AVPixelFormat format) {
  const auto [width, height] = fittedSize(source.width, source.height);
  ScalerPtr scaler(sws_getContext(source.width, source.height,
                                  static_cast<AVPixelFormat>(source.format), width, height, format,
                                  SWS_BICUBIC, nullptr, nullptr, nullptr));
  FramePtr frame(av_frame_alloc());
  // sws_getContext gives null when it cannot convert between these formats or sizes.
  if (!scaler || !frame) return nullptr;
  frame->format = format;
  frame->width = width;
  frame->height = height;
  // The target buffers must exist before sws_scale writes into them.
  if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
  sws_scale(scaler.get(), source.data, source.linesize, 0, source.height, frame->data,
            frame->linesize);
  return frame;
}

std::string encodeJpeg(const AVFrame& frame) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (codec == nullptr) return {};
  CodecPtr encoder(avcodec_alloc_context3(codec));
  PacketPtr packet(av_packet_alloc());
  if (!encoder || !packet) return {};
  encoder->width = frame.width;
  encoder->height = frame.height;
  encoder->pix_fmt = static_cast<AVPixelFormat>(frame.format);
  // The encoder needs a time base to open; 1/1 suffices for one picture.
  encoder->time_base = {1, 1};
  encoder->flags |= AV_CODEC_FLAG_QSCALE;
  // A fixed quantiser: global_quality is kJpegQuality expressed in lambda units.
  encoder->global_quality = FF_QP2LAMBDA * kJpegQuality;
  if (avcodec_open2(encoder.get(), codec, nullptr) < 0) return {};
  // A clone, so the per-frame quality can be set without touching the caller's const frame.
  FramePtr picture(av_frame_clone(&frame));
  if (!picture) return {};
  picture->quality = encoder->global_quality;
  // One send and one receive: the first packet is taken as the whole JPEG.
  if (avcodec_send_frame(encoder.get(), picture.get()) < 0 ||
      avcodec_receive_packet(encoder.get(), packet.get()) < 0)
    return {};
  // The bytes are copied out before the packet's owner frees them.
  return std::string(reinterpret_cast<const char*>(packet->data),
                     static_cast<std::size_t>(packet->size));
}

}  // namespace

std::string jpegCover(const AVStream& picture) {
  const FramePtr decoded = decodePicture(picture);
  // Zero or negative sizes are refused before a scaler is built.
  if (!decoded || decoded->width <= 0 || decoded->height <= 0) return {};
  // Full-range 4:2:0, the form every JPEG decoder reads.
  const FramePtr small = scaled(*decoded, AV_PIX_FMT_YUVJ420P);
  // Empty when scaling or encoding fails, the same as when decoding fails.
  return small ? encodeJpeg(*small) : std::string();
}

}  // namespace convert
