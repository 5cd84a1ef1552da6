// Analysis of an MPEG audio stream from a few fixed-size blocks of the file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "metadata/id3v1.h"
#include "metadata/id3v2.h"

namespace metadata {

class ByteSource;

// Indices are the raw header fields: version 0 MPEG-2.5, 1 reserved, 2 MPEG-2,
// 3 MPEG-1; layer 0 reserved, 1 Layer III, 2 Layer II, 3 Layer I.

// [version][layer][bit-rate index], kbit/s. MPEG-2.5 uses the MPEG-2 rows.
inline constexpr std::array<std::array<std::array<std::uint16_t, 16>, 4>, 4> MPEG_BIT_RATE = {{
    {{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0}}},
    {{{0}, {0}, {0}, {0}}},
    {{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0}}},
    {{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0}}},
}};

// [version][sample-rate index], Hz.
inline constexpr std::array<std::array<std::uint16_t, 4>, 4> MPEG_SAMPLE_RATE = {{
    {11025, 12000, 8000, 0},
    {0, 0, 0, 0},
    {22050, 24000, 16000, 0},
    {44100, 48000, 32000, 0},
}};

inline constexpr std::array<std::string_view, 4> MPEG_VERSION = {"MPEG 2.5", "MPEG ?", "MPEG 2",
                                                                 "MPEG 1"};
inline constexpr std::array<std::string_view, 4> MPEG_LAYER = {"Layer ?", "Layer III", "Layer II",
                                                               "Layer I"};
// [mode index]; 4 only in the reset state.
inline constexpr std::array<std::string_view, 5> MPEG_CM_MODE = {"Stereo", "Joint Stereo",
                                                                 "Dual Channel", "Mono", "Unknown"};
inline constexpr std::array<std::string_view, 4> MPEG_EMPHASIS = {"None", "50/15 ms", "Unknown",
                                                                  "CCIT J.17"};
// [encoder identifier].
inline constexpr std::array<std::string_view, 7> MPEG_ENCODER = {"Unknown", "Xing", "FhG",  "LAME",
                                                                 "Blade",   "GoGo", "Shine"};

enum MpegEncoder : std::uint8_t {
  kEncoderUnknown = 0,
  kEncoderXing = 1,
  kEncoderFhG = 2,
  kEncoderLame = 3,
  kEncoderBlade = 4,
  kEncoderGoGo = 5,
  kEncoderShine = 6,
};

// The first frame found.
struct FrameData {
  bool Present = false;
  std::int32_t Offset = 0;  // within the block it was found in
  std::uint16_t Length = 0;
  bool ZeroTail = false;  // the six bytes after the header are zero
  std::array<std::uint8_t, 4> Header{};
  std::uint8_t VersionIndex = 0;
  std::uint8_t LayerIndex = 0;
  bool HasCrc = false;
  std::uint16_t BitRateIndex = 0;
  std::uint16_t SampleRateIndex = 0;
  bool Padded = false;
  bool PrivateBit = false;
  std::uint8_t ModeIndex = 0;
  std::uint8_t ModeExtension = 0;
  bool CopyrightBit = false;
  bool OriginalBit = false;
  std::uint8_t EmphasisIndex = 0;
};

// The Xing or VBRI header of the first frame.
struct VBRData {
  bool Present = false;
  std::string Signature;  // "Xing" or "VBRI"
  std::int32_t FrameCount = 0;
  std::int32_t StreamBytes = 0;
  std::uint8_t Quality = 0;
  std::string EncoderTag;  // Xing: the 8 bytes after the quality field
};

class TMPEGaudio {
 public:
  // Every block of the stream read is this long.
  static constexpr std::size_t kBlockSize = 3458;

  TMPEGaudio() { FResetData(); }

  void FResetData();

  // Reads both tags, then at most three blocks: after the ID3v2 tag, in the
  // middle of the file when the first holds no frame, and before the ID3v1
  // tag for an encoder's signature. True when the file was read to the end of
  // the analysis (no frame found included: the reset state then). False when a
  // tag reader fails (reset state) or a read fails later (what was read stays).
  // The options say how the tags' texts are read.
  [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path,
                                  const TagOptions& options = {});
  [[nodiscard]] bool ReadFromSource(ByteSource& src, const TagOptions& options = {});

  [[nodiscard]] std::string FGetVersion() const;
  [[nodiscard]] std::string FGetLayer() const;
  [[nodiscard]] std::uint16_t FGetBitRate() const;
  [[nodiscard]] std::uint16_t FGetSampleRate() const;
  [[nodiscard]] std::string FGetChannelMode() const;
  [[nodiscard]] std::string FGetEmphasis() const;
  [[nodiscard]] std::int64_t FGetFrames() const;
  [[nodiscard]] double FGetDuration() const;
  [[nodiscard]] std::uint8_t FGetEncoderID() const;
  [[nodiscard]] std::uint8_t FGetVBREncoderID() const;
  [[nodiscard]] std::uint8_t FGetCBREncoderID() const;
  [[nodiscard]] std::string FGetEncoder() const;
  [[nodiscard]] bool FGetValid() const;

  [[nodiscard]] std::int64_t FileSize() const { return FFileSize; }
  [[nodiscard]] const FrameData& FirstFrame() const { return FFirstFrame; }
  [[nodiscard]] const VBRData& VbrHeader() const { return FVbrHeader; }
  [[nodiscard]] const std::string& TailEncoderTag() const { return FTailEncoderTag; }
  [[nodiscard]] const TID3v1& TagV1() const { return FTagV1; }
  [[nodiscard]] const TID3v2& TagV2() const { return FTagV2; }

  // The block-level steps, public for tests and fuzzing.
  [[nodiscard]] static bool HeaderIsValid(const std::uint8_t* header);
  [[nodiscard]] static FrameData DecodeHeader(const std::uint8_t* header);
  [[nodiscard]] static std::uint16_t FrameBytes(const FrameData& frame);
  [[nodiscard]] static std::size_t VbrHeaderDistance(const FrameData& frame);
  // Searches a block (shorter ones read as zero-filled) and fills vbr.
  [[nodiscard]] static FrameData SearchFirstFrame(std::string_view block, VBRData& vbr);
  [[nodiscard]] static VBRData LocateVbrHeader(std::string_view block, std::size_t at);
  [[nodiscard]] static std::string SearchTailEncoderTag(std::string_view block, std::int64_t limit);

 private:
  [[nodiscard]] bool analyse(ByteSource& src, const TagOptions& options);
  // Bytes from the first frame to the ID3v1 tag (or the end).
  [[nodiscard]] std::int64_t audioBytes() const;

  std::int64_t FFileSize = 0;
  std::string FTailEncoderTag;
  VBRData FVbrHeader;
  FrameData FFirstFrame;
  TID3v1 FTagV1;
  TID3v2 FTagV2;
};

}  // namespace metadata
