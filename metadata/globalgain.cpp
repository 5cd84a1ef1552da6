// The frame walk that moves Layer III global gains, over bytes in memory or a streamed copy.
#include "metadata/globalgain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "metadata/bytes.h"
#include "metadata/bytesource.h"
#include "metadata/mpegaudio.h"
#include "metadata/streambounds.h"
#include "platform/uniquefd.h"

namespace metadata {

namespace {

constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kCrcBytes = 2;
constexpr std::uint8_t kVersion1 = 3;
constexpr std::uint8_t kLayer3 = 1;
constexpr std::uint8_t kModeMono = 3;
constexpr int kMaxGain = 255;
// A VBRI header sits this far into its frame whatever the mode.
constexpr std::size_t kVbriDistance = 36;
// The bits of the second and third header bytes one stream keeps: version and
// layer; sample rate.
constexpr std::uint8_t kStreamBits1 = 0x1E;
constexpr std::uint8_t kStreamBits2 = 0x0C;

// How many frames ahead of the walk the cache is asked to hold.
constexpr std::size_t kPrefetchFrames = 8;
// The last byte of the longest side information and its CRC, from the header.
constexpr std::size_t kSideInfoEnd = 4 + 2 + 32 - 1;

// frameAt's answers besides a length.
constexpr std::size_t kNoFrame = 0;
constexpr std::size_t kMoreBytes = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kCutShort = kMoreBytes - 1;

// Where the granules' global gains lie in the side information.
struct SideInfoLayout {
  std::size_t bytes;
  std::size_t firstGainBit;  // of granule 0, channel 0
  std::size_t granuleBits;   // from one granule-and-channel block to the next
  std::size_t granules;
  std::size_t channels;
};

// MPEG-1: main_data_begin (9 bits), private bits (5 mono, 3 else), scfsi (4 a
// channel), then 2 granules of 59 bits a channel. MPEG-2 and 2.5:
// main_data_begin (8), private bits (1 mono, 2 else), one granule of 63 bits a
// channel. In each block part2_3_length (12) and big_values (9) come first.
SideInfoLayout layoutOf(const std::uint8_t* header) {
  const bool mono = (header[3] >> 6) == kModeMono;
  const std::size_t channels = mono ? 1 : 2;
  constexpr std::size_t kBeforeGain = 21;
  if (((header[1] >> 3) & 3) == kVersion1)
    return {mono ? 17u : 32u, 9 + (mono ? 5 : 3) + 4 * channels + kBeforeGain, 59, 2, channels};
  return {mono ? 9u : 17u, 8 + (mono ? 1u : 2u) + kBeforeGain, 63, 1, channels};
}

bool hasCrc(const std::uint8_t* header) { return (header[1] & 1) == 0; }

std::uint8_t layerOf(const std::uint8_t* header) { return (header[1] >> 1) & 3; }

// CRC-16, polynomial 0x8005, most significant bit first.
constexpr std::array<std::uint16_t, 256> kCrcTable = [] {
  std::array<std::uint16_t, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    auto crc = static_cast<std::uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
    table[i] = crc;
  }
  return table;
}();

std::uint16_t crcUpdate(std::uint16_t crc, std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes)
    crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ b) & 0xFF]);
  return crc;
}

// A protected Layer III frame's check covers the header's last two bytes and the side information.
std::uint16_t frameCrc(std::span<const std::uint8_t> frame, std::size_t sideBytes) {
  return crcUpdate(crcUpdate(0xFFFF, frame.subspan(2, 2)),
                   frame.subspan(kHeaderBytes + kCrcBytes, sideBytes));
}

// Moves the 8 bits from a bit offset of the side information (never in its
// last byte) by steps, within 0..255; true when they stopped at an end. One
// big-endian load and store of the two bytes they span.
bool moveGain(std::uint8_t* side, std::size_t bit, int steps) {
  std::uint16_t raw;
  std::memcpy(&raw, side + bit / 8, sizeof raw);
  const unsigned pair = __builtin_bswap16(raw);
  const unsigned shift = 8 - bit % 8;
  const int wanted = static_cast<int>((pair >> shift) & 0xFF) + steps;
  const int gain = std::min(std::max(wanted, 0), kMaxGain);
  raw = __builtin_bswap16(static_cast<std::uint16_t>((pair & ~(0xFFu << shift)) |
                                                     (static_cast<unsigned>(gain) << shift)));
  std::memcpy(side + bit / 8, &raw, sizeof raw);
  return gain != wanted;
}

// A header that would be valid but for its free-format bit rate.
bool isFreeFormatHeader(const std::uint8_t* h) {
  std::array<std::uint8_t, 4> fixed{h[0], h[1], static_cast<std::uint8_t>(h[2] | 0x10), h[3]};
  return (h[2] >> 4) == 0 && TMPEGaudio::HeaderIsValid(fixed.data());
}

std::string_view textOf(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Records errno's text in *why (when asked for) and gives false.
bool fail(std::string* why, const char* what, int error = errno) {
  if (why != nullptr) *why = std::string(what) + ": " + std::strerror(error);
  return false;
}

// count bytes at pos, or fewer where the file ends; -1 on a read error.
ssize_t readAt(int fd, std::uint8_t* into, std::size_t count, std::int64_t pos) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, into + done, count - done, static_cast<off_t>(pos) + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int gainStepsFor(double db) {
  if (std::isnan(db)) return 0;
  // A hair of slack, so an exact multiple computed with rounding error is not a step short.
  const double steps = std::floor(db / kGainStepDb + 1e-9);
  return static_cast<int>(std::clamp(steps, -double{kMaxGain}, double{kMaxGain}));
}

std::size_t GlobalGainRewriter::feed(std::span<std::uint8_t> bytes, std::int64_t at, bool last) {
  const auto size = static_cast<std::int64_t>(bytes.size());
  const std::int64_t from = std::max(at, start_);
  const std::int64_t to = std::min(at + size, end_);
  if (steps_ == 0 || from >= to) return bytes.size();
  const auto skip = static_cast<std::size_t>(from - at);
  const auto length = static_cast<std::size_t>(to - from);
  atStart_ = from == start_;
  const std::size_t done = walk(bytes.subspan(skip, length), last || to == end_);
  return done == length ? bytes.size() : skip + done;
}

std::size_t GlobalGainRewriter::walk(std::span<std::uint8_t> stream, bool last) {
  std::size_t pos = 0;
  confirmed_ = nullptr;  // a pointer into the last piece fed
  while (!stopped_ && pos + kHeaderBytes <= stream.size()) {
    const std::size_t length = frameAt(stream, pos, last);
    if (length == kMoreBytes) return pos;
    if (length == kCutShort) break;
    if (length == kNoFrame) {
      // Free format has no length in its header: such a stream is left whole.
      if (!seenFrame_ && atStart_ && pos == 0 && isFreeFormatHeader(stream.data())) {
        report_.freeFormat = true;
        stopped_ = true;
      }
      inSync_ = false;
      ++pos;
      continue;
    }
    // A large read leaves the bytes out of the cache: ask for the header and
    // side information (which may start a new line) a few frames ahead.
    const std::size_t ahead = pos + kPrefetchFrames * length;
    __builtin_prefetch(stream.data() + std::min(ahead, stream.size() - 1));
    __builtin_prefetch(stream.data() + std::min(ahead + kSideInfoEnd, stream.size() - 1));
    level(stream.subspan(pos, length));
    if (!seenFrame_) std::copy_n(stream.data() + pos, signature_.size(), signature_.begin());
    seenFrame_ = true;
    inSync_ = true;
    pos += length;
  }
  return last || stopped_ ? stream.size() : pos;
}

std::size_t GlobalGainRewriter::lengthOf(const std::uint8_t* h) {
  // The private bit says nothing of the frame; the padding bit picks the entry.
  const std::uint32_t header = ((std::uint32_t{h[0]} << 24) | (std::uint32_t{h[1]} << 16) |
                                (std::uint32_t{h[2]} << 8) | h[3]) &
                               ~std::uint32_t{0x100};
  FrameShape& shape = shapes_[(h[2] >> 1) & 1];
  if (shape.header != header) {
    shape.header = header;
    shape.length = TMPEGaudio::HeaderIsValid(h)
                       ? TMPEGaudio::FrameBytes(TMPEGaudio::DecodeHeader(h))
                       : std::size_t{0};
  }
  return shape.length;
}

bool GlobalGainRewriter::sameStream(const std::uint8_t* a, const std::uint8_t* b) {
  return (a[1] & kStreamBits1) == (b[1] & kStreamBits1) &&
         (a[2] & kStreamBits2) == (b[2] & kStreamBits2);
}

std::size_t GlobalGainRewriter::frameAt(std::span<const std::uint8_t> stream, std::size_t pos,
                                        bool last) {
  const std::uint8_t* h = stream.data() + pos;
  // The header the last frame was confirmed by is known to be one of this stream.
  const std::size_t length = h == confirmed_ ? confirmedLength_ : lengthOf(h);
  if (length <= kHeaderBytes || (seenFrame_ && !sameStream(h, signature_.data()))) return kNoFrame;
  const std::size_t next = pos + length;
  if (next > stream.size()) {
    if (!last) return kMoreBytes;
    // The stream's last frame, cut short, stays as it is; after junk it may be no frame at all.
    return inSync_ ? kCutShort : kNoFrame;
  }
  // A sync pattern counts only with the next header of the same stream behind
  // it (or the end): junk that starts like a frame right after one stays junk.
  if (next == stream.size()) return last ? length : kMoreBytes;
  if (next + kHeaderBytes > stream.size()) return last ? kNoFrame : kMoreBytes;
  const std::uint8_t* following = h + length;
  const std::size_t followingLength = lengthOf(following);
  if (followingLength <= kHeaderBytes || !sameStream(following, h)) return kNoFrame;
  confirmed_ = following;
  confirmedLength_ = followingLength;
  return length;
}

bool GlobalGainRewriter::isHeaderFrame(std::span<const std::uint8_t> frame) const {
  const ByteView view(textOf(frame));
  const std::size_t at = TMPEGaudio::VbrHeaderDistance(TMPEGaudio::DecodeHeader(frame.data()));
  // Encoders differ on whether a CRC moves the header back; look at both places.
  for (const std::size_t where : {at, at + (hasCrc(frame.data()) ? kCrcBytes : 0)}) {
    if (view.matches(where, "Xing") || view.matches(where, "Info")) return true;
  }
  return view.matches(kVbriDistance, "VBRI");
}

void GlobalGainRewriter::level(std::span<std::uint8_t> frame) {
  const std::uint8_t* header = frame.data();
  if (layerOf(header) != kLayer3) {
    ++report_.otherLayerFrames;
    return;
  }
  // The frame ahead of the audio: an encoder's summary, not a granule of sound.
  if (!seenFrame_ && isHeaderFrame(frame)) {
    report_.headerFrame = true;
    return;
  }
  const SideInfoLayout layout = layoutOf(header);
  const bool crc = hasCrc(header);
  const std::size_t sideAt = kHeaderBytes + (crc ? kCrcBytes : 0);
  if (sideAt + layout.bytes > frame.size()) return;
  const std::uint16_t stored = crc ? static_cast<std::uint16_t>((frame[4] << 8) | frame[5]) : 0;
  const std::uint16_t before = crc ? frameCrc(frame, layout.bytes) : 0;
  std::uint8_t* side = frame.data() + sideAt;
  // Locals: a store through a byte pointer could alias any member.
  const int steps = steps_;
  std::int64_t clamped = 0;
  for (std::size_t block = 0; block < layout.granules * layout.channels; ++block)
    clamped += moveGain(side, layout.firstGainBit + block * layout.granuleBits, steps) ? 1 : 0;
  report_.clampedGains += clamped;
  if (crc) {
    if (stored != before) ++report_.badCrcFrames;
    // A frame that failed its check keeps failing it: a decoder that checks still drops it.
    const auto after = static_cast<std::uint16_t>(frameCrc(frame, layout.bytes) ^ stored ^ before);
    frame[4] = static_cast<std::uint8_t>(after >> 8);
    frame[5] = static_cast<std::uint8_t>(after);
  }
  ++report_.levelledFrames;
}

GainReport applyGlobalGain(std::span<std::uint8_t> bytes, int steps) {
  MemorySource src(textOf(bytes));
  const StreamBounds bounds = streamBounds(src);
  GlobalGainRewriter rewriter(steps, bounds.start, bounds.end);
  (void)rewriter.feed(bytes, 0, true);  // the last piece: every byte is finished
  return rewriter.report();
}

bool copyWithGain(int source, int target, int steps, std::string* why, GainReport* report,
                  const platform::CopyProgress& progress) {
  struct stat st {};
  if (::fstat(source, &st) != 0) return fail(why, "stat source");
  if (!S_ISREG(st.st_mode)) return fail(why, "open source", EISDIR);
  const std::int64_t size = st.st_size;
  FileSource src(platform::UniqueFd(::dup(source)), size);
  if (!src.isOpen()) return fail(why, "open source");
  const StreamBounds bounds = streamBounds(src);
  GlobalGainRewriter rewriter(steps, bounds.start, bounds.end);
  std::vector<std::uint8_t> buffer(kGainCopyBytes);
  std::int64_t at = 0;   // where buffer's first byte lies in the file
  std::size_t kept = 0;  // bytes at the buffer's front still to be finished
  while (at < size) {
    const std::size_t want =
        std::min<std::size_t>(buffer.size() - kept, static_cast<std::size_t>(size - at) - kept);
    const ssize_t got = readAt(source, buffer.data() + kept, want, at + kept);
    if (got < 0) return fail(why, "read");
    if (static_cast<std::size_t>(got) < want) return fail(why, "read", ESTALE);  // it shrank
    const std::size_t filled = kept + want;
    const bool last = at + static_cast<std::int64_t>(filled) == size;
    const std::size_t ready = rewriter.feed(std::span(buffer.data(), filled), at, last);
    if (ready == 0 && filled == buffer.size()) return fail(why, "read", EFBIG);  // cannot happen
    if (!writeAll(target, buffer.data(), ready)) return fail(why, "write");
    kept = filled - ready;
    std::memmove(buffer.data(), buffer.data() + ready, kept);
    at += static_cast<std::int64_t>(ready);
    if (progress && !progress(at)) return fail(why, "copy", ECANCELED);
  }
  if (report != nullptr) *report = rewriter.report();
  return true;
}

bool copyWithGain(const std::filesystem::path& source, const std::filesystem::path& target,
                  int steps, std::string* why, GainReport* report) {
  const platform::UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) return fail(why, "open source");
  struct stat from {};
  struct stat to {};
  if (::fstat(in.get(), &from) != 0) return fail(why, "stat source");
  if (::stat(target.c_str(), &to) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino)
    return fail(why, "copy onto itself", EINVAL);  // truncating the target would destroy the source
  // Never write through a link at the target: it could point anywhere.
  platform::UniqueFd out(
      ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!out.valid()) return fail(why, "create target");
  bool ok = copyWithGain(in.get(), out.get(), steps, why, report);
  if (ok && !out.close()) ok = fail(why, "close target");
  if (ok) return true;
  // A partial copy must not pass for a levelled file.
  (void)out.close();
  ::unlink(target.c_str());
  return false;
}

}  // namespace metadata
