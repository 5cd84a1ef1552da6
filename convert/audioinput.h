// An audio file opened for decoding: its container, its audio stream and that stream's decoder.
#pragma once

#include <filesystem>
#include <string>

#include "convert/avholders.h"

namespace convert {

class AudioInput {
 public:
  // Opens the container (local files of the audio formats only) and the
  // decoder of its best audio stream; problem() says why not.
  explicit AudioInput(const std::filesystem::path& path);

  [[nodiscard]] bool ok() const { return problem_.empty(); }
  [[nodiscard]] const std::string& problem() const { return problem_; }
  // An MPEG audio file (Layer I-III in its own stream), which needs no conversion.
  [[nodiscard]] bool isMpeg() const;
  // The stream's length, or the container's; 0 when neither says.
  [[nodiscard]] double seconds() const;
  [[nodiscard]] std::string codecName() const;
  // The share (0 to 1) done once decodedSeconds are decoded: against the
  // length, or from the bytes read when the file states none.
  [[nodiscard]] double fractionDone(double decodedSeconds) const;
  // The container's embedded picture (cover art), or null.
  [[nodiscard]] const AVStream* coverStream() const;

  [[nodiscard]] AVFormatContext* format() const { return format_.get(); }
  [[nodiscard]] AVCodecContext* decoder() const { return decoder_.get(); }
  [[nodiscard]] int streamIndex() const { return stream_; }

 private:
  [[nodiscard]] bool openContainer(const std::filesystem::path& path);
  void openDecoder();

  FormatPtr format_;
  CodecPtr decoder_;
  int stream_ = -1;
  std::string problem_;
};

}  // namespace convert
