// Lossless levelling of Layer III audio: every granule's global gain moved in 1.5 dB steps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/fileops.h"

namespace metadata {

// One step of the global gain field is 2^(1/4) in amplitude.
inline constexpr double kGainStepDb = 1.5;
// What copyWithGain reads and writes at a time; a plain copy to compare with uses the same.
inline constexpr std::size_t kGainCopyBytes = std::size_t{1} << 20;

// The whole steps for a wanted change in dB, rounded toward less gain, so a
// levelled file is never louder than asked; 0 for NaN, and within -255..255.
[[nodiscard]] int gainStepsFor(double db);

// What a rewrite did to a stream.
struct GainReport {
  std::int64_t levelledFrames = 0;    // Layer III frames whose gains moved
  std::int64_t clampedGains = 0;      // granule gains that stopped at 0 or 255, short of the steps
  std::int64_t otherLayerFrames = 0;  // Layer I and II frames: left as they were
  // Levelled frames whose CRC did not match before: nor does it after.
  std::int64_t badCrcFrames = 0;
  bool headerFrame = false;  // a first frame carrying a Xing, Info or VBRI header: left as it was
  bool freeFormat = false;   // a stream of free-format frames: left as it was

  // Every audio frame moved by the whole steps.
  [[nodiscard]] bool complete() const {
    return levelledFrames > 0 && clampedGains == 0 && otherLayerFrames == 0 && !freeFormat;
  }
};

// The rewrite of the frames between start and end of a stream, fed in pieces
// in order. A frame is a valid header of the stream's version, layer and
// sample rate with another such header right behind it, or the stream's end:
// so the last frame before junk stays as it is, and so do bytes that are not
// frames, a last frame cut short by the end and frames of another layer.
class GlobalGainRewriter {
 public:
  GlobalGainRewriter(int steps, std::int64_t start, std::int64_t end)
      : steps_(steps), start_(start), end_(end) {}

  // Rewrites the frames that lie whole in bytes, which hold the file from
  // offset at on (tags included: only the stream is walked). Returns how many bytes from the front
  // are finished: the rest (less than two frames) is to be fed again with what follows. When last
  // is true, or bytes reach the end, every byte is finished.
  [[nodiscard]] std::size_t feed(std::span<std::uint8_t> bytes, std::int64_t at, bool last);

  [[nodiscard]] const GainReport& report() const { return report_; }

 private:
  // The frames in stream bytes (all of the stream from some point on);
  // returns how many of them are finished. The steps it takes for each frame
  // are inline, defined in globalgain.cpp only.
  [[nodiscard]] std::size_t walk(std::span<std::uint8_t> stream, bool last);
  // The length of the frame of this stream that starts at pos, or one of the
  // answers in globalgain.cpp: no frame, cut short by the end, more bytes needed.
  [[nodiscard]] inline std::size_t frameAt(std::span<const std::uint8_t> stream, std::size_t pos,
                                           bool last);
  // The length of a frame with this header; 0 when it is not a valid one.
  [[nodiscard]] inline std::size_t lengthOf(const std::uint8_t* header);
  // Of one version, layer and sample rate.
  [[nodiscard]] static inline bool sameStream(const std::uint8_t* a, const std::uint8_t* b);
  inline void level(std::span<std::uint8_t> frame);
  [[nodiscard]] bool isHeaderFrame(std::span<const std::uint8_t> frame) const;

  int steps_;
  std::int64_t start_;
  std::int64_t end_;
  GainReport report_;
  bool atStart_ = false;  // the piece walked begins where the stream does
  bool inSync_ = false;
  bool seenFrame_ = false;
  bool stopped_ = false;
  std::array<std::uint8_t, 4> signature_{};  // the header of the stream's first frame
  // The last header seen with and without padding, and its frame's length:
  // a stream repeats a header or two, and a header of zero bytes is no frame.
  struct FrameShape {
    std::uint32_t header = 0;
    std::size_t length = 0;
  };
  std::array<FrameShape, 2> shapes_{};
  // The header behind the last frame walked, and its frame's length.
  const std::uint8_t* confirmed_ = nullptr;
  std::size_t confirmedLength_ = 0;
};

// Rewrites the whole file held in bytes, in place: an ID3v2 tag at the start,
// APE and ID3v1 tags at the end and bytes that are not frames stay as they
// are. A Layer III frame protected by a CRC gets the CRC of its new side
// information. steps 0 changes nothing.
[[nodiscard]] GainReport applyGlobalGain(std::span<std::uint8_t> bytes, int steps);

// Copies the regular file open at source (from its start) to target (at its
// current offset) with the gains moved, as applyGlobalGain would, reading and
// writing kGainCopyBytes at a time. Neither descriptor is closed nor flushed.
// progress is called after each block with the bytes written; false from it
// cancels. On failure false, with the reason in *why when given; target then
// holds part of the copy.
[[nodiscard]] bool copyWithGain(int source, int target, int steps, std::string* why,
                                GainReport* report = nullptr,
                                const platform::CopyProgress& progress = {});

// Writes target (created, or truncated) as a copy of source with the gains
// moved; steps 0 writes an exact copy. The source is only read. Not flushed:
// the caller flushes. On failure false, the reason in *why when given, and no
// target left.
[[nodiscard]] bool copyWithGain(const std::filesystem::path& source,
                                const std::filesystem::path& target, int steps, std::string* why,
                                GainReport* report = nullptr);

}  // namespace metadata
