// How a file is encoded when it is converted to MP3.
#pragma once

namespace convert {

struct ConvertOptions {
  enum class Mode { Vbr, Cbr };
  Mode mode = Mode::Vbr;
  int quality = 2;         // VBR: 0 (best, largest) to 9
  int bitrate = 192;       // CBR, kbit/s: 128 to 320
  bool keepCover = false;  // the source's picture, at most 300x300, as a JPEG
};

}  // namespace convert
