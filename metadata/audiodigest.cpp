// The frame walk over a whole stream, hashing what the frames carry.
#include "metadata/audiodigest.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "metadata/bytes.h"
#include "metadata/bytesource.h"
#include "metadata/mpegaudio.h"
#include "metadata/streambounds.h"
#include "platform/sha256.h"

namespace metadata {

namespace {

// Bytes read from the source at a time: a few hundred frames.
constexpr std::size_t kChunkBytes = 256 * 1024;
constexpr std::size_t kHeaderBytes = 4;
// A VBRI header sits this far into its frame whatever the mode.
constexpr std::size_t kVbriDistance = 36;

// Pieces of the source below a limit, read a chunk at a time.
class ChunkReader {
 public:
  ChunkReader(ByteSource& src, std::int64_t end) : src_(src), end_(end) {}

  // Up to count bytes at pos (fewer at the end); empty after a failed read.
  [[nodiscard]] std::string_view at(std::int64_t pos, std::size_t count) {
    count = static_cast<std::size_t>(
        std::min<std::int64_t>(count, std::max<std::int64_t>(end_ - pos, 0)));
    if (pos < chunkAt_ || pos + static_cast<std::int64_t>(count) >
                              chunkAt_ + static_cast<std::int64_t>(chunk_.size())) {
      if (!src_.readAt(pos, std::max(count, kChunkBytes), chunk_)) {
        failed_ = true;
        chunk_.clear();
        return {};
      }
      chunkAt_ = pos;
    }
    return std::string_view(chunk_).substr(static_cast<std::size_t>(pos - chunkAt_), count);
  }
  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] std::int64_t end() const { return end_; }

 private:
  ByteSource& src_;
  std::int64_t end_;
  std::string chunk_;
  std::int64_t chunkAt_ = 0;
  bool failed_ = false;
};

const std::uint8_t* bytesOf(std::string_view text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

bool carriesVbrHeader(std::string_view frameBytes, const FrameData& frame) {
  const ByteView view(frameBytes);
  const std::size_t at = TMPEGaudio::VbrHeaderDistance(frame);
  return view.matches(at, "Xing") || view.matches(at, "Info") ||
         view.matches(kVbriDistance, "VBRI");
}

// The frame at pos, if a valid header starts there and another one (or the
// end) follows it: a lone sync pattern in junk is no frame.
std::size_t frameLengthAt(ChunkReader& reader, std::int64_t pos, FrameData& frame) {
  const std::string_view header = reader.at(pos, kHeaderBytes);
  if (header.size() < kHeaderBytes || !TMPEGaudio::HeaderIsValid(bytesOf(header))) return 0;
  frame = TMPEGaudio::DecodeHeader(bytesOf(header));
  const std::size_t length = TMPEGaudio::FrameBytes(frame);
  if (length <= kHeaderBytes) return 0;
  const std::int64_t next = pos + static_cast<std::int64_t>(length);
  if (next + static_cast<std::int64_t>(kHeaderBytes) > reader.end()) return length;
  const std::string_view following = reader.at(next, kHeaderBytes);
  return following.size() == kHeaderBytes && TMPEGaudio::HeaderIsValid(bytesOf(following)) ? length
                                                                                           : 0;
}

}  // namespace

std::string audioDigest(ByteSource& src) {
  const StreamBounds bounds = streamBounds(src);
  const std::int64_t start = bounds.start;
  ChunkReader reader(src, bounds.end);
  platform::Sha256 sha;
  bool found = false;
  bool hashed = false;
  for (std::int64_t pos = start; pos + static_cast<std::int64_t>(kHeaderBytes) <= reader.end();) {
    FrameData frame;
    const std::size_t length = frameLengthAt(reader, pos, frame);
    if (reader.failed()) return {};
    if (length == 0) {
      ++pos;
      continue;
    }
    const std::string_view bytes = reader.at(pos, length);
    if (reader.failed()) return {};
    if (found || !carriesVbrHeader(bytes, frame)) {
      sha.update(bytes);
      hashed = true;
    }
    found = true;
    pos += static_cast<std::int64_t>(length);
  }
  return hashed ? sha.finishHex() : std::string();
}

std::string audioDigestOfFile(const std::filesystem::path& path) {
  FileSource src(path);
  return src.isOpen() ? audioDigest(src) : std::string();
}

}  // namespace metadata
