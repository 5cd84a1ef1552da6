// Opening audio files with FFmpeg, with the reasons a user can act on.
#include "convert/audioinput.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/uniquefd.h"

namespace convert {

namespace {

constexpr char kNotAudio[] = "not an audio file";

// Containers of audio the converter takes. Playlist and streaming formats are
// left out: they open further files or addresses named inside them.
constexpr char kAudioContainers[] =
    "aac,ac3,aiff,amr,ape,asf,au,caf,dsf,dts,eac3,flac,matroska,mov,mp3,mpc,mpc8,ogg,tak,tta,"
    "w64,wav,wv";

// FFmpeg's own notes (damaged frames, guesses) are not for the user: each
// failure is reported once, in our words.
void quietFfmpeg() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// The system's reason when the file cannot be read at all; empty when it can.
std::string unreadable(const std::filesystem::path& path) {
  // Non-blocking: a fifo's open would wait for a writer that may never come.
  const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return std::strerror(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return kNotAudio;
  return {};
}

}  // namespace

AudioInput::AudioInput(const std::filesystem::path& path) {
  quietFfmpeg();
  problem_ = unreadable(path);
  if (!problem_.empty()) return;
  if (openContainer(path)) openDecoder();
}

bool AudioInput::openContainer(const std::filesystem::path& path) {
  FormatPtr format(avformat_alloc_context());
  if (!format) {
    problem_ = std::strerror(ENOMEM);
    return false;
  }
  format->protocol_whitelist = av_strdup("file");
  format->format_whitelist = av_strdup(kAudioContainers);
  // Freed by FFmpeg itself when the open fails.
  AVFormatContext* raw = format.release();
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
    problem_ = kNotAudio;
    return false;
  }
  format_.reset(raw);
  const int found = avformat_find_stream_info(format_.get(), nullptr);
  if (found < 0) {
    problem_ = "the audio cannot be read: " + avError(found);
    return false;
  }
  stream_ = av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (stream_ < 0) {
    problem_ = kNotAudio;
    return false;
  }
  return true;
}

void AudioInput::openDecoder() {
  const AVCodecParameters* parameters = format_->streams[stream_]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (codec == nullptr) {
    problem_ = std::string("no decoder for ") + avcodec_get_name(parameters->codec_id);
    return;
  }
  decoder_.reset(avcodec_alloc_context3(codec));
  if (!decoder_ || avcodec_parameters_to_context(decoder_.get(), parameters) < 0) {
    problem_ = std::strerror(ENOMEM);
    return;
  }
  decoder_->pkt_timebase = format_->streams[stream_]->time_base;
  const int opened = avcodec_open2(decoder_.get(), codec, nullptr);
  if (opened < 0) {
    problem_ =
        std::string("the ") + codec->name + " decoder does not take this file: " + avError(opened);
    return;
  }
}

bool AudioInput::isMpeg() const {
  if (!format_ || stream_ < 0) return false;
  const AVCodecID id = format_->streams[stream_]->codecpar->codec_id;
  const bool mpegAudio = id == AV_CODEC_ID_MP3 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP1;
  return mpegAudio && std::strcmp(format_->iformat->name, "mp3") == 0;
}

double AudioInput::seconds() const {
  if (!format_ || stream_ < 0) return 0;
  const AVStream* stream = format_->streams[stream_];
  if (stream->duration > 0)
    return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
  if (format_->duration > 0) return static_cast<double>(format_->duration) / AV_TIME_BASE;
  return 0;
}

double AudioInput::fractionDone(double decodedSeconds) const {
  const double length = seconds();
  if (length > 0) return std::min(1.0, decodedSeconds / length);
  AVIOContext* pb = format_ ? format_->pb : nullptr;
  const std::int64_t size = pb != nullptr ? avio_size(pb) : 0;
  return size > 0 ? std::clamp(static_cast<double>(avio_tell(pb)) / size, 0.0, 1.0) : 0.0;
}

std::string AudioInput::codecName() const {
  if (!format_ || stream_ < 0) return {};
  return avcodec_get_name(format_->streams[stream_]->codecpar->codec_id);
}

const AVStream* AudioInput::coverStream() const {
  if (!format_) return nullptr;
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    const AVStream* stream = format_->streams[i];
    if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0 && stream->attached_pic.size > 0)
      return stream;
  }
  return nullptr;
}

}  // namespace convert
