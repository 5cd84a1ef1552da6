// MPEG audio stream analysis: first frame, VBR header, encoder guess, figures.
#include "metadata/mpegaudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "metadata/bytes.h"
#include "metadata/bytesource.h"

namespace metadata {

namespace {

constexpr std::uint8_t kVersion1 = 3;
constexpr std::uint8_t kLayerI = 3;
constexpr std::uint8_t kModeStereo = 0;
constexpr std::uint8_t kModeDual = 2;
constexpr std::uint8_t kModeMono = 3;
// The frame search tries start positions up to the block's last index minus this.
constexpr std::size_t kSearchReserve = 1728;
// The tail scan starts this far into the tail block and moves backwards.
constexpr std::int64_t kTailScanStart = 3450;
constexpr std::size_t kEncoderTagSize = 8;

// The ID3v1 block and the stream's last block come from one read of a file's tail.
static_assert(TID3v1::kBlockSize + TMPEGaudio::kBlockSize <= FileSource::kTailBytes);

// Frame-size factor: bytes per frame per bit/s of rate, x 1000 in the formula.
std::int64_t sizeFactor(const FrameData& frame) {
  const bool layerI = frame.LayerIndex == kLayerI;
  if (frame.VersionIndex == kVersion1) return layerI ? 48 : 144;
  return layerI ? 24 : 72;
}

std::int64_t paddingBytes(const FrameData& frame) {
  if (!frame.Padded) return 0;
  return frame.LayerIndex == kLayerI ? 4 : 1;
}

std::uint16_t nominalBitRate(const FrameData& frame) {
  return MPEG_BIT_RATE[frame.VersionIndex & 3][frame.LayerIndex & 3][frame.BitRateIndex & 15];
}

std::uint16_t sampleRate(const FrameData& frame) {
  return MPEG_SAMPLE_RATE[frame.VersionIndex & 3][frame.SampleRateIndex & 3];
}

std::string_view prefix4(std::string_view text) { return text.substr(0, 4); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The last byte c in block[from, to); nullptr when there is none.
const char* lastOf(std::string_view block, std::size_t from, std::size_t to, char c) {
  if (to <= from) return nullptr;
  return static_cast<const char*>(::memrchr(block.data() + from, c, to - from));
}

}  // namespace

void TMPEGaudio::FResetData() {
  FFileSize = 0;
  FTailEncoderTag.clear();
  FVbrHeader = VBRData{};
  FFirstFrame = FrameData{};
  FFirstFrame.VersionIndex = 1;
  FFirstFrame.SampleRateIndex = 3;
  FFirstFrame.ModeIndex = 4;
  FFirstFrame.ModeExtension = 4;
  FFirstFrame.EmphasisIndex = 2;
  FTagV1.ResetData();
  FTagV2.ResetData();
}

bool TMPEGaudio::ReadFromFile(const std::filesystem::path& path, const TagOptions& options) {
  FResetData();
  FileSource src(path);
  return src.isOpen() && ReadFromSource(src, options);
}

bool TMPEGaudio::ReadFromSource(ByteSource& src, const TagOptions& options) {
  FResetData();
  const bool ok = analyse(src, options);
  if (!FFirstFrame.Present) FResetData();
  return ok;
}

bool TMPEGaudio::analyse(ByteSource& src, const TagOptions& options) {
  if (!FTagV2.ReadFromSource(src, options) || !FTagV1.ReadFromSource(src, options)) return false;
  FFileSize = src.size();
  const std::int64_t s2 = FTagV2.TagSize();
  std::string block;
  if (!src.readAt(s2, kBlockSize, block)) return false;
  FFirstFrame = SearchFirstFrame(block, FVbrHeader);
  // Junk or a long silence before the audio: try the middle of the file once.
  if (!FFirstFrame.Present && block.size() == kBlockSize) {
    if (!src.readAt((FFileSize - s2) / 2, kBlockSize, block)) return false;
    FFirstFrame = SearchFirstFrame(block, FVbrHeader);
  }
  if (FFirstFrame.Present && !FVbrHeader.Present) {
    const std::int64_t tailAt =
        FFileSize - static_cast<std::int64_t>(kBlockSize) -
        (FTagV1.HasTag() ? static_cast<std::int64_t>(TID3v1::kBlockSize) : 0);
    // A stream shorter than a block starts its tail before the file: a read error.
    if (!readExact(src, tailAt, kBlockSize, block)) return false;
    FTailEncoderTag = SearchTailEncoderTag(block, std::int64_t{FFirstFrame.Length} * 5);
  }
  return true;
}

bool TMPEGaudio::HeaderIsValid(const std::uint8_t* h) {
  return h[0] == 0xFF && (h[1] & 0xE0) == 0xE0     // frame sync
         && ((h[1] >> 3) & 3) != 1                 // reserved version
         && ((h[1] >> 1) & 3) != 0                 // reserved layer
         && (h[2] >> 4) != 15 && (h[2] >> 4) != 0  // bad and free-format rates
         && ((h[2] >> 2) & 3) != 3                 // reserved sample rate
         && (h[3] & 3) != 2;                       // reserved emphasis
}

FrameData TMPEGaudio::DecodeHeader(const std::uint8_t* h) {
  FrameData frame;
  std::copy_n(h, 4, frame.Header.begin());
  frame.VersionIndex = (h[1] >> 3) & 3;
  frame.LayerIndex = (h[1] >> 1) & 3;
  frame.HasCrc = (h[1] & 1) == 0;
  frame.BitRateIndex = h[2] >> 4;
  frame.SampleRateIndex = (h[2] >> 2) & 3;
  frame.Padded = (h[2] & 2) != 0;
  frame.PrivateBit = (h[2] & 1) != 0;
  frame.ModeIndex = h[3] >> 6;
  frame.ModeExtension = (h[3] >> 4) & 3;
  frame.CopyrightBit = (h[3] & 8) != 0;
  frame.OriginalBit = (h[3] & 4) != 0;
  frame.EmphasisIndex = h[3] & 3;
  return frame;
}

std::uint16_t TMPEGaudio::FrameBytes(const FrameData& frame) {
  const std::uint16_t rate = sampleRate(frame);
  if (rate == 0) return 0;
  const std::int64_t product = sizeFactor(frame) * nominalBitRate(frame) * 1000;
  const auto bytes = static_cast<std::int64_t>(std::trunc(static_cast<double>(product) / rate));
  return static_cast<std::uint16_t>(bytes + paddingBytes(frame));
}

std::size_t TMPEGaudio::VbrHeaderDistance(const FrameData& frame) {
  const bool mono = frame.ModeIndex == kModeMono;
  if (frame.VersionIndex == kVersion1) return mono ? 21 : 36;
  return mono ? 13 : 21;
}

FrameData TMPEGaudio::SearchFirstFrame(std::string_view block, VBRData& vbr) {
  // A short block reads as zero-filled; a whole one is searched where it lies.
  std::string padded;
  if (block.size() < kBlockSize) {
    padded.assign(block);
    padded.resize(kBlockSize, '\0');
    block = padded;
  }
  block = block.substr(0, kBlockSize);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.data());
  vbr = VBRData{};
  FrameData found;
  for (std::size_t p = 0; p + kSearchReserve < kBlockSize; ++p) {
    if (!HeaderIsValid(bytes + p)) continue;
    FrameData frame = DecodeHeader(bytes + p);
    const std::size_t length = FrameBytes(frame);
    const std::size_t next = p + length;
    // One frame later another header must follow; it need not agree with the first.
    if (next + 4 > kBlockSize || !HeaderIsValid(bytes + next)) continue;
    frame.Present = true;
    frame.Offset = static_cast<std::int32_t>(p);
    frame.Length = static_cast<std::uint16_t>(length);
    frame.ZeroTail =
        std::all_of(bytes + p + 4, bytes + p + 10, [](std::uint8_t b) { return b == 0; });
    vbr = LocateVbrHeader(block, p + VbrHeaderDistance(frame));
    found = frame;
    break;
  }
  return found;
}

// The Xing fields sit at fixed offsets: the flags word is not consulted.
VBRData TMPEGaudio::LocateVbrHeader(std::string_view block, std::size_t at) {
  const ByteView view(block);
  VBRData vbr;
  if (view.matches(at, "Xing") && view.has(at, 128)) {
    vbr.Present = true;
    vbr.Signature = "Xing";
    vbr.FrameCount = static_cast<std::int32_t>(*view.be32(at + 8));
    vbr.StreamBytes = static_cast<std::int32_t>(*view.be32(at + 12));
    vbr.Quality = view.u8(at + 119);
    vbr.EncoderTag = std::string(view.sub(at + 120, kEncoderTagSize));
  } else if (view.matches(at, "VBRI") && view.has(at, 18)) {
    vbr.Present = true;
    vbr.Signature = "VBRI";
    vbr.Quality = view.u8(at + 9);
    vbr.StreamBytes = static_cast<std::int32_t>(*view.be32(at + 10));
    vbr.FrameCount = static_cast<std::int32_t>(*view.be32(at + 14));
  }
  return vbr;
}

// Backwards from the scan's start, from one byte that could start a
// signature to the next: most of the block holds neither first letter.
std::string TMPEGaudio::SearchTailEncoderTag(std::string_view block, std::int64_t limit) {
  const ByteView view(block);
  limit = std::min(limit, kTailScanStart);
  if (limit < 0) return {};
  const auto lowest = static_cast<std::size_t>(kTailScanStart - limit);
  const std::size_t end = std::min<std::size_t>(kTailScanStart + 1, block.size());
  const char* lame = lastOf(block, lowest, end, 'L');
  const char* gogo = lastOf(block, lowest, end, 'G');
  while (lame != nullptr || gogo != nullptr) {
    const bool isLame = gogo == nullptr || (lame != nullptr && lame > gogo);
    const char*& candidate = isLame ? lame : gogo;
    const auto at = static_cast<std::size_t>(candidate - block.data());
    if (isLame && view.matches(at, "LAME")) return std::string(view.sub(at, kEncoderTagSize));
    if (!isLame && view.matches(at, "GOGO")) return "GOGO";
    candidate = lastOf(block, lowest, at, isLame ? 'L' : 'G');
  }
  return {};
}

std::int64_t TMPEGaudio::audioBytes() const {
  const std::int64_t v1 = FTagV1.HasTag() ? static_cast<std::int64_t>(TID3v1::kBlockSize) : 0;
  return FFileSize - FTagV2.TagSize() - v1 - FFirstFrame.Offset;
}

std::string TMPEGaudio::FGetVersion() const {
  return std::string(MPEG_VERSION[FFirstFrame.VersionIndex & 3]);
}

std::string TMPEGaudio::FGetLayer() const {
  return std::string(MPEG_LAYER[FFirstFrame.LayerIndex & 3]);
}

std::uint16_t TMPEGaudio::FGetBitRate() const {
  const std::uint16_t rate = sampleRate(FFirstFrame);
  if (FVbrHeader.Present && FVbrHeader.FrameCount > 0 && rate != 0) {
    const double perFrame = static_cast<double>(FVbrHeader.StreamBytes) / FVbrHeader.FrameCount;
    const double average = (perFrame - static_cast<double>(paddingBytes(FFirstFrame))) * rate /
                           static_cast<double>(sizeFactor(FFirstFrame)) / 1000.0;
    // Halves go to the even neighbour; the value wraps to 16 bits as the field does.
    return static_cast<std::uint16_t>(static_cast<std::int64_t>(std::nearbyint(average)));
  }
  return nominalBitRate(FFirstFrame);
}

std::uint16_t TMPEGaudio::FGetSampleRate() const { return sampleRate(FFirstFrame); }

std::string TMPEGaudio::FGetChannelMode() const {
  return std::string(MPEG_CM_MODE[std::min<std::size_t>(FFirstFrame.ModeIndex, 4)]);
}

std::string TMPEGaudio::FGetEmphasis() const {
  return std::string(MPEG_EMPHASIS[FFirstFrame.EmphasisIndex & 3]);
}

std::int64_t TMPEGaudio::FGetFrames() const {
  if (FVbrHeader.Present) return FVbrHeader.FrameCount;
  if (!FFirstFrame.Present) return 0;
  const std::uint16_t length = FrameBytes(FFirstFrame);
  return length == 0 ? 0 : audioBytes() / length;
}

double TMPEGaudio::FGetDuration() const {
  if (!FFirstFrame.Present) return 0;
  const std::uint16_t rate = sampleRate(FFirstFrame);
  if (FVbrHeader.Present && FVbrHeader.FrameCount > 0 && rate != 0) {
    const std::int64_t samples = std::int64_t{FVbrHeader.FrameCount} * sizeFactor(FFirstFrame) * 8;
    return static_cast<double>(samples) / rate;
  }
  const std::uint16_t bitRate = nominalBitRate(FFirstFrame);
  if (bitRate == 0) return 0;
  return static_cast<double>(audioBytes() * 8) / bitRate / 1000.0;
}

std::uint8_t TMPEGaudio::FGetEncoderID() const {
  if (!FFirstFrame.Present) return kEncoderUnknown;
  return FVbrHeader.Present ? FGetVBREncoderID() : FGetCBREncoderID();
}

std::uint8_t TMPEGaudio::FGetVBREncoderID() const {
  const std::string_view tag = prefix4(FVbrHeader.EncoderTag);
  std::uint8_t id = kEncoderUnknown;
  if (tag == "LAME") id = kEncoderLame;
  if (tag == "GOGO" || tag == "MPGE") id = kEncoderGoGo;
  if (FVbrHeader.Signature == "Xing" && tag != "LAME" && tag != "GOGO" && tag != "MPGE") {
    id = kEncoderXing;
  }
  if (FVbrHeader.Signature == "VBRI") id = kEncoderFhG;
  return id;
}

// Guesses from header bits that the encoders of the day set in their own ways;
// later rules override earlier ones, a signature in the tail overrides them all.
std::uint8_t TMPEGaudio::FGetCBREncoderID() const {
  const FrameData& f = FFirstFrame;
  std::uint8_t id = kEncoderFhG;
  if (f.OriginalBit && f.HasCrc) id = kEncoderLame;
  if (nominalBitRate(f) <= 160 && f.ModeIndex == kModeStereo) id = kEncoderBlade;
  if (f.CopyrightBit && f.OriginalBit && !f.HasCrc) id = kEncoderXing;
  if (f.ZeroTail && f.OriginalBit) id = kEncoderXing;
  if (f.ModeIndex == kModeDual && f.HasCrc) id = kEncoderShine;
  const std::string_view tail = prefix4(FTailEncoderTag);
  if (tail == "LAME") id = kEncoderLame;
  if (tail == "GOGO") id = kEncoderGoGo;
  return id;
}

std::string TMPEGaudio::FGetEncoder() const {
  const std::uint8_t id = FGetEncoderID();
  std::string name(MPEG_ENCODER[std::min<std::size_t>(id, MPEG_ENCODER.size() - 1)]);
  const std::string& text = FTailEncoderTag.empty() ? FVbrHeader.EncoderTag : FTailEncoderTag;
  if (id == kEncoderLame && text.size() >= 8 && isDigit(text[4]) && text[5] == '.' &&
      isDigit(text[6]) && isDigit(text[7])) {
    name += ' ';
    name += text.substr(4, 4);
  }
  return name;
}

bool TMPEGaudio::FGetValid() const {
  if (!FFirstFrame.Present) return false;
  const std::uint16_t bitRate = FGetBitRate();
  return bitRate >= 8 && bitRate <= 448 && FGetDuration() >= 0.1;
}

}  // namespace metadata
