// LAME set up for 44.1 kHz stereo from float samples, with its info frame.
#pragma once

#include <string>

#include "convert/avholders.h"
#include "convert/convertoptions.h"

namespace convert {

class Mp3Encoder {
 public:
  static constexpr int kSampleRate = 44100;

  explicit Mp3Encoder(const ConvertOptions& options);

  [[nodiscard]] bool ok() const { return lame_ != nullptr; }
  // Appends the MP3 bytes for count samples per channel (-1 to 1) to out;
  // LAME holds some back until later calls. False when LAME fails.
  [[nodiscard]] bool encode(const float* left, const float* right, int count, std::string& out);
  // Appends what LAME still holds, the last frames.
  [[nodiscard]] bool flush(std::string& out);
  // The LAME/Xing info frame for the finished stream: it replaces the blank
  // frame the stream starts with and tells players its length.
  [[nodiscard]] std::string infoFrame() const;

 private:
  LamePtr lame_;
};

}  // namespace convert
