// Fuzzes the MPEG stream analysis (both tag readers included) and the audio digest on
// arbitrary file contents.
#include <cstdint>
#include <string_view>

#include "metadata/audiodigest.h"
#include "metadata/bytesource.h"
#include "metadata/mpegaudio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  metadata::MemorySource src(bytes);
  metadata::TMPEGaudio audio;
  static_cast<void>(audio.ReadFromSource(src));
  static_cast<void>(audio.FGetVersion());
  static_cast<void>(audio.FGetLayer());
  static_cast<void>(audio.FGetBitRate());
  static_cast<void>(audio.FGetSampleRate());
  static_cast<void>(audio.FGetChannelMode());
  static_cast<void>(audio.FGetEmphasis());
  static_cast<void>(audio.FGetFrames());
  static_cast<void>(audio.FGetDuration());
  static_cast<void>(audio.FGetEncoder());
  static_cast<void>(audio.FGetValid());
  // The block steps on the raw bytes, short blocks included.
  metadata::VBRData vbr;
  static_cast<void>(metadata::TMPEGaudio::SearchFirstFrame(bytes, vbr));
  static_cast<void>(metadata::TMPEGaudio::SearchTailEncoderTag(bytes, 5 * 1729));
  // The whole frame walk, every trailing tag cut off first.
  metadata::MemorySource whole(bytes);
  static_cast<void>(metadata::audioDigest(whole));
  return 0;
}
