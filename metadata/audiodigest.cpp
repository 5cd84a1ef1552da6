// The frame walk over a whole stream, hashing what the frames carry.
#include "metadata/audiodigest.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "metadata/bytes.h"
#include "metadata/bytesource.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/mpegaudio.h"
#include "platform/sha256.h"

namespace metadata {

namespace {

// Bytes read from the source at a time: a few hundred frames.
constexpr std::size_t kChunkBytes = 256 * 1024;
constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kApeFooterBytes = 32;
constexpr std::uint32_t kApeHasHeader = 0x80000000u;
// A VBRI header sits this far into its frame whatever the mode.
constexpr std::size_t kVbriDistance = 36;

std::uint32_t le32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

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

// Where the frames may begin: after an ID3v2 tag at the start.
std::int64_t streamStart(ByteSource& src) {
  std::string header;
  TagInfo tag;
  if (!readExact(src, 0, TID3v2::kHeaderSize, header) || !tag.DecodeHeader(header) || !tag.isID3())
    return 0;
  tag.FileSize = src.size();
  return tag.TagSize();
}

// Where the frames end: before an ID3v1 tag, and before an APE tag ahead of it.
std::int64_t streamEnd(ByteSource& src, std::int64_t start) {
  std::int64_t end = src.size();
  std::string bytes;
  if (end - start >= static_cast<std::int64_t>(TID3v1::kBlockSize) &&
      readExact(src, end - static_cast<std::int64_t>(TID3v1::kBlockSize), 3, bytes) &&
      bytes == "TAG")
    end -= static_cast<std::int64_t>(TID3v1::kBlockSize);
  if (end - start < static_cast<std::int64_t>(kApeFooterBytes) ||
      !readExact(src, end - static_cast<std::int64_t>(kApeFooterBytes), kApeFooterBytes, bytes) ||
      !ByteView(bytes).matches(0, "APETAGEX"))
    return end;
  // The size counts the items and the footer; a header before them is flagged.
  std::int64_t size = le32(bytes, 12);
  if ((le32(bytes, 20) & kApeHasHeader) != 0) size += static_cast<std::int64_t>(kApeFooterBytes);
  return size <= end - start ? end - size : end;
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
  const std::int64_t start = streamStart(src);
  ChunkReader reader(src, streamEnd(src, start));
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
