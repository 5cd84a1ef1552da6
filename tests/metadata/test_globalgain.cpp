// Lossless levelling: encoded files move by whole steps and change nowhere else; tags and junk
// stay.
#include "metadata/globalgain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "metadata/mpegaudio.h"
#include "tests/metadata/mp3bytes.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

// Frame headers of each side-information layout: MPEG-1 stereo at 128 kbit/s
// and 44.1 kHz (417 bytes), MPEG-1 mono, MPEG-2 mono at 32 kbit/s and 22.05 kHz
// (104 bytes), MPEG-2.5 stereo at 8 kbit/s and 8 kHz (72 bytes); "Crc" ones
// have the protection bit cleared.
constexpr std::string_view kStereo1{"\xFF\xFB\x90\x00", 4};
constexpr std::string_view kStereo1Crc{"\xFF\xFA\x90\x00", 4};
constexpr std::string_view kMono1Crc{"\xFF\xFA\x90\xC0", 4};
constexpr std::string_view kMono2Crc{"\xFF\xF2\x40\xC0", 4};
constexpr std::string_view kStereo25Crc{"\xFF\xE2\x18\x00", 4};

// Header bits: a clear lowest bit in byte 1 means a CRC follows the header, bits 3 and 4 of byte 1
// both set mean MPEG-1, and both top bits of byte 3 set mean mono; every other mode counts as two
// channels.
bool isProtected(std::string_view frame) { return (static_cast<std::uint8_t>(frame[1]) & 1) == 0; }
bool isMpeg1(std::string_view frame) {
  return ((static_cast<std::uint8_t>(frame[1]) >> 3) & 3) == 3;
}
int channelsOf(std::string_view frame) {
  return (static_cast<std::uint8_t>(frame[3]) >> 6) == 3 ? 1 : 2;
}

// The side information's length, after the header and the CRC.
std::size_t sideBytes(std::string_view frame) {
  // Side information is 32 bytes for two-channel MPEG-1, 17 for mono MPEG-1 or two-channel
  // MPEG-2/2.5, and 9 for mono MPEG-2/2.5.
  const bool mono = channelsOf(frame) == 1;
  return isMpeg1(frame) ? (mono ? 17 : 32) : (mono ? 9 : 17);
}

// Bit offsets of the global gains in a frame, from the side information's field widths.
std::vector<std::size_t> gainBits(std::string_view frame) {
  // Starts at bit 32, or 48 after a CRC, skips the shared fields, then steps block by block past
  // part2_3_length and big_values. MPEG-1 stereo without CRC: 32 + 9 + 3 + 8 = 52, with 59-bit
  // blocks, so the gains sit at bits 73, 132, 191 and 250.
  const std::size_t channels = static_cast<std::size_t>(channelsOf(frame));
  std::size_t bit = 8 * (4 + (isProtected(frame) ? 2 : 0));
  std::size_t granules = 1;
  // The MPEG-2/2.5 block is 63 bits with one granule; for mono with a CRC that gives 48 + 8 + 1 =
  // 57, with the gain at bit 78.
  std::size_t blockBits = 12 + 9 + 8 + 9 + 1 + 22 + 1 + 1;  // scalefac_compress of 9 bits
  if (isMpeg1(frame)) {
    bit += 9 + (channels == 1 ? 5 : 3) + 4 * channels;  // main_data_begin, private bits, scfsi
    granules = 2;
    blockBits = 12 + 9 + 8 + 4 + 1 + 22 + 1 + 1 + 1;  // and preflag
  } else {
    bit += 8 + channels;  // main_data_begin, private bits
  }
  std::vector<std::size_t> bits;
  for (std::size_t block = 0; block < granules * channels; ++block)
    bits.push_back(bit + block * blockBits + 12 + 9);  // after part2_3_length and big_values
  return bits;
}

// Reads eight bits from any bit position, most significant first, so a gain may straddle bytes:
// bit 73 takes the low seven bits of byte 9 and the top bit of byte 10.
int bitsAt(std::string_view bytes, std::size_t bit) {
  int value = 0;
  for (std::size_t i = bit; i < bit + 8; ++i)
    value = (value << 1) | ((static_cast<std::uint8_t>(bytes[i / 8]) >> (7 - i % 8)) & 1);
  return value;
}

// Writes the eight bits back at the same unaligned position and touches only those bits, so
// neighbouring fields keep their values.
void setBitsAt(std::string& bytes, std::size_t bit, int value) {
  for (std::size_t i = 0; i < 8; ++i) {
    const auto mask = static_cast<char>(0x80 >> ((bit + i) % 8));
    char& byte = bytes[(bit + i) / 8];
    byte = static_cast<char>((value >> (7 - i)) & 1 ? byte | mask : byte & ~mask);
  }
}

// CRC-16 over the header's last two bytes and the side information, a bit at a time.
std::uint16_t crcOf(std::string_view frame) {
  // The CRC covers header bytes 2 and 3 and the side information from byte 6, skipping the stored
  // CRC in bytes 4 and 5; this layout only fits protected frames.
  const std::string covered =
      std::string(frame.substr(2, 2)) + std::string(frame.substr(6, sideBytes(frame)));
  // Starts from 0xFFFF and uses polynomial 0x8005, feeding each byte's bits most significant
  // first.
  std::uint16_t crc = 0xFFFF;
  for (const char c : covered) {
    for (int i = 7; i >= 0; --i) {
      const bool top = (crc & 0x8000) != 0;
      crc = static_cast<std::uint16_t>(crc << 1);
      if (top != (((static_cast<std::uint8_t>(c) >> i) & 1) != 0)) crc ^= 0x8005;
    }
  }
  return crc;
}

std::uint16_t storedCrc(std::string_view frame) {
  return static_cast<std::uint16_t>((static_cast<std::uint8_t>(frame[4]) << 8) |
                                    static_cast<std::uint8_t>(frame[5]));
}

// Stores the CRC big-endian in bytes 4 and 5, the order storedCrc reads.
void sealCrc(std::string& frame) {
  const std::uint16_t crc = crcOf(frame);
  frame[4] = static_cast<char>(crc >> 8);
  frame[5] = static_cast<char>(crc);
}

// A Layer III frame whose every granule has the gain, its CRC right when it has one.
std::string gainFrame(std::string_view header, int gain) {
  const auto h = reinterpret_cast<const std::uint8_t*>(header.data());
  // The frame length comes from the library's own header decoding, so test frames have the length
  // the gain code expects; the body is zeros apart from the gains.
  std::string frame = mp3bytes::frame(
      header, metadata::TMPEGaudio::FrameBytes(metadata::TMPEGaudio::DecodeHeader(h)));
  for (const std::size_t bit : gainBits(frame)) setBitsAt(frame, bit, gain);
  // The CRC is sealed only after the gains are set, because the gains lie inside the covered side
  // information.
  if (isProtected(frame)) sealCrc(frame);
  return frame;
}

std::vector<int> gainsOf(std::string_view frame) {
  std::vector<int> gains;
  for (const std::size_t bit : gainBits(frame)) gains.push_back(bitsAt(frame, bit));
  return gains;
}

// A mutable byte view of the string, since applyGlobalGain rewrites the bytes in place.
std::span<std::uint8_t> spanOf(std::string& bytes) {
  return {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()};
}

struct Frame {
  std::size_t at;
  std::size_t length;
  bool operator==(const Frame&) const = default;
};

// The frames of a clean encoded file, header to header after its ID3v2 tag.
std::vector<Frame> framesOf(std::string_view file) {
  std::size_t pos = 0;
  // The ID3v2 size is four 7-bit bytes after the ten-byte header, shifted by 21, 14, 7 and 0;
  // bytes 00 00 02 01 give 10 + 257 = 267.
  if (file.substr(0, 3) == "ID3") {
    pos = 10;
    for (int i = 6; i < 10; ++i) pos += static_cast<std::size_t>(file[i] & 0x7F) << (7 * (9 - i));
  }
  std::vector<Frame> frames;
  const auto bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  // Stops at the first invalid header or at a frame that would run past the end, so only clean
  // files yield their full frame list.
  while (pos + 4 <= file.size() && metadata::TMPEGaudio::HeaderIsValid(bytes + pos)) {
    const std::size_t length =
        metadata::TMPEGaudio::FrameBytes(metadata::TMPEGaudio::DecodeHeader(bytes + pos));
    if (pos + length > file.size()) break;
    frames.push_back({pos, length});
    pos += length;
  }
  return frames;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Asks the shell with command -v, so a missing tool skips the test instead of failing it.
bool toolPresent(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

struct Decoded {
  double rmsDb = 0;
  std::string errors;  // what ffmpeg said, CRC mismatches included
};

// The file decoded by ffmpeg with CRC checks on, and its level over all samples.
Decoded decode(const fs::path& file) {
  const fs::path log = file.string() + ".log";
  const std::string command = "ffmpeg -nostdin -v error -err_detect crccheck -i " + quoted(file) +
                              " -f f32le - 2>" + quoted(log);
  // pclose as the deleter closes the pipe and waits for ffmpeg on every return path.
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  Decoded decoded;
  if (!pipe) return {0, "popen failed"};
  double sum = 0;
  std::size_t count = 0;
  float samples[4096];
  // The level is the mean square over all decoded float samples, in decibels: samples at full
  // scale throughout give 0, and no output gives minus infinity.
  for (std::size_t n; (n = std::fread(samples, sizeof(float), 4096, pipe.get())) > 0;) {
    for (std::size_t i = 0; i < n; ++i) sum += double{samples[i]} * samples[i];
    count += n;
  }
  decoded.rmsDb = count == 0 ? -std::numeric_limits<double>::infinity()
                             : 10 * std::log10(sum / static_cast<double>(count));
  decoded.errors = readFile(log);
  return decoded;
}

TEST(GainSteps, RoundTowardLessGain) {
  // Steps are the decibels divided by 1.5 and rounded down: 4.4 dB gives 2.93 and then 2, and -4.6
  // dB gives -3.07 and then -4. Results are held to ±255, and NaN gives 0.
  const std::pair<double, int> cases[] = {
      {0.0, 0},   {1.49, 0},     {1.5, 1},     {3.0, 2},
      {4.4, 2},   {-0.1, -1},    {-1.5, -1},   {-4.5, -3},
      {-4.6, -4}, {1000.0, 255}, {-1e9, -255}, {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& [db, steps] : cases) EXPECT_EQ(metadata::gainStepsFor(db), steps) << db << " dB";
}

// Files made by the Debian encoders: every layout, channel mode and CRC.
TEST(GlobalGain, EncodedFilesMoveByWholeStepsAndNothingElse) {
  if (!toolPresent("ffmpeg") || !toolPresent("lame")) GTEST_SKIP() << "needs ffmpeg and lame";
  const testsupport::TempDir dir;
  const fs::path wav = dir / "tone.wav";
  // A second of a 440 Hz tone at -18 dBFS: room for +3 dB.
  ASSERT_EQ(
      std::system(("ffmpeg -nostdin -v error -f lavfi -i sine=frequency=440:duration=1 -ac 2 " +
                   quoted(wav))
                      .c_str()),
      0);
  struct Row {
    const char* name;
    const char* encoder;  // the command up to the input
    const char* options;  // between the input and the output
    bool crc;
  };
  const Row rows[] = {
      {"MPEG-1 44.1 kHz joint stereo", "ffmpeg -nostdin -v error -i", "-c:a libmp3lame -b:a 128k",
       false},
      {"MPEG-1 48 kHz mono", "ffmpeg -nostdin -v error -i",
       "-ar 48000 -ac 1 -c:a libmp3lame -b:a 64k", false},
      {"MPEG-2 22.05 kHz mono", "ffmpeg -nostdin -v error -i",
       "-ar 22050 -ac 1 -c:a libmp3lame -b:a 32k", false},
      {"MPEG-2.5 11.025 kHz stereo", "ffmpeg -nostdin -v error -i",
       "-ar 11025 -c:a libmp3lame -b:a 24k", false},
      {"MPEG-1 stereo, CRC", "lame --quiet -p -m s", "", true},
      {"MPEG-1 dual channel, CRC", "lame --quiet -p -m d", "", true},
      {"MPEG-2 mono, CRC", "lame --quiet -p -m m --resample 22.05 -b 32", "", true},
      {"MPEG-2.5 8 kHz mono, CRC", "lame --quiet -p -m m --resample 8 -b 16", "", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path source = dir / "source.mp3";
    const fs::path copy = dir / "copy.mp3";
    fs::remove(source);
    ASSERT_EQ(std::system((std::string(row.encoder) + " " + quoted(wav) + " " + row.options + " " +
                           quoted(source))
                              .c_str()),
              0);
    const std::string original = readFile(source);
    const std::vector<Frame> frames = framesOf(original);
    ASSERT_GT(frames.size(), 5u);
    const Decoded before = decode(source);
    ASSERT_EQ(before.errors, "");
    // Zero steps must give a byte-identical copy; +2 and -3 test both directions.
    for (const int steps : {0, 2, -3}) {
      SCOPED_TRACE(steps);
      metadata::GainReport report;
      std::string why;
      ASSERT_TRUE(metadata::copyWithGain(source, copy, steps, &why, &report)) << why;
      const std::string levelled = readFile(copy);
      if (steps == 0) {
        EXPECT_EQ(levelled, original);
        continue;
      }
      ASSERT_EQ(levelled.size(), original.size());
      // Levelling changes no frame's length or position, only bits inside frames.
      EXPECT_EQ(framesOf(levelled), frames);
      // The tag and the encoder's header frame ahead of the audio (where the
      // first frame can hold one) stay as they were.
      const std::string_view first =
          std::string_view(original).substr(frames[0].at, frames[0].length);
      // A first frame containing "Info" or "Xing" is the encoder's header frame; it and everything
      // before it must stay untouched, and the report must say that one was found.
      const std::size_t firstAudio =
          first.find("Info") != first.npos || first.find("Xing") != first.npos ? 1 : 0;
      const std::size_t audioAt = frames[firstAudio].at;
      EXPECT_EQ(report.headerFrame, firstAudio == 1);
      EXPECT_EQ(levelled.substr(0, audioAt), original.substr(0, audioAt));
      std::int64_t clamped = 0;
      for (std::size_t f = firstAudio; f < frames.size(); ++f) {
        std::string expected = original.substr(frames[f].at, frames[f].length);
        const std::string_view got =
            std::string_view(levelled).substr(frames[f].at, frames[f].length);
        ASSERT_EQ(isProtected(expected), row.crc);
        for (const std::size_t bit : gainBits(expected)) {
          // The expected frame is rebuilt independently: each gain plus the steps, held to 0..255
          // with every hold counted, then the CRC resealed when the encoder wrote one.
          const int wanted = bitsAt(expected, bit) + steps;
          if (wanted < 0 || wanted > 255) ++clamped;
          setBitsAt(expected, bit, std::clamp(wanted, 0, 255));
        }
        if (row.crc) sealCrc(expected);
        ASSERT_EQ(got, expected) << "frame " << f;
      }
      // Every frame after the header frame counts as levelled, since these encoded files have no
      // junk between frames.
      EXPECT_EQ(report.levelledFrames, static_cast<std::int64_t>(frames.size() - firstAudio));
      EXPECT_EQ(report.clampedGains, clamped);
      const Decoded after = decode(copy);
      EXPECT_EQ(after.errors, "");
      // One gain step is 1.5 dB, so the decoded level must move by steps × 1.5 dB within 0.2 dB,
      // and the CRC checks must still pass.
      EXPECT_NEAR(after.rmsDb - before.rmsDb, steps * 1.5, 0.2);
    }
  }
}

TEST(GlobalGain, TagsAroundTheStreamStayAsTheyAre) {
  // Frame-like bytes inside the ID3v2 tag must not be taken for audio.
  const std::string tagV2 =
      mp3bytes::id3v2(3, mp3bytes::frameV3("TIT2", mp3bytes::text("Song")) + mp3bytes::frames(3));
  const std::string tail = mp3bytes::apeTag() + mp3bytes::id3v1("Song", "Album");
  std::string audio;
  // Six frames with every gain at 120; +2 steps must leave 122 in all four gains of the first
  // audio frame.
  for (int i = 0; i < 6; ++i) audio += gainFrame(kStereo1, 120);
  const testsupport::TempDir dir;
  writeFile(dir / "tagged.mp3", tagV2 + audio + tail);
  metadata::GainReport report;
  std::string why;
  ASSERT_TRUE(metadata::copyWithGain(dir / "tagged.mp3", dir / "copy.mp3", 2, &why, &report))
      << why;
  const std::string copy = readFile(dir / "copy.mp3");
  // Equal size and an unchanged head and tail show that the ID3v2 tag, with its frame-like
  // contents, and the APE and ID3v1 tags were all skipped.
  ASSERT_EQ(copy.size(), tagV2.size() + audio.size() + tail.size());
  EXPECT_EQ(copy.substr(0, tagV2.size()), tagV2);
  EXPECT_EQ(copy.substr(copy.size() - tail.size()), tail);
  EXPECT_EQ(report.levelledFrames, 6);
  EXPECT_FALSE(report.headerFrame);
  EXPECT_EQ(gainsOf(copy.substr(tagV2.size(), mp3bytes::kFrame128)), std::vector<int>(4, 122));
}

TEST(GlobalGain, JunkAndACutLastFrameStayAsTheyAre) {
  const std::string frame = gainFrame(kStereo1, 100);
  const std::string levelled = gainFrame(kStereo1, 102);
  // Junk with a lone sync inside, and junk that starts like a frame right where one would.
  const std::string junk = std::string(40, '\x55') + std::string(kStereo1) + std::string(40, '\0');
  const std::string syncJunk = std::string(kStereo1) + std::string(40, '\x55');
  const std::string cut = frame.substr(0, 200);
  // Eight pieces: two frames, plain junk, a frame, junk that opens with a header, two frames, and
  // a frame cut to 200 bytes.
  std::string bytes = frame + frame + junk + frame + syncJunk + frame + frame + cut;
  const metadata::GainReport report = metadata::applyGlobalGain(spanOf(bytes), 2);
  // The frame before plain junk has no header behind it: it is left too.
  EXPECT_EQ(report.levelledFrames, 4);
  // A whole frame is levelled when a header follows it, even one that opens junk or a cut frame;
  // the cut frame itself keeps its bytes, which gives four levelled frames.
  EXPECT_TRUE(bytes == levelled + frame + junk + levelled + syncJunk + levelled + levelled + cut);
}

TEST(GlobalGain, GainsStopAtTheFieldsEndsAndSaySo) {
  struct Case {
    int gain;
    int steps;
    int expected;
    bool clamped;
  };
  const Case cases[] = {{253, 2, 255, false}, {254, 2, 255, true},  {3, -3, 0, false},
                        {1, -3, 0, true},     {0, 255, 255, false}, {255, -255, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gain) + " by " + std::to_string(c.steps));
    std::string bytes = gainFrame(kStereo1, c.gain) + gainFrame(kStereo1, c.gain);
    const metadata::GainReport report = metadata::applyGlobalGain(spanOf(bytes), c.steps);
    // Two frames of four gains give eight clamps when a case overflows; complete() must be false
    // exactly when something was clamped.
    EXPECT_EQ(report.clampedGains, c.clamped ? 8 : 0);
    EXPECT_EQ(report.complete(), !c.clamped);
    // The last frame ends the buffer with no header after it and is still levelled.
    EXPECT_EQ(gainsOf(bytes.substr(mp3bytes::kFrame128)), std::vector<int>(4, c.expected));
  }
}

TEST(GlobalGain, ProtectedFramesGetTheirCrcAndABadOneStaysBad) {
  for (const std::string_view header : {kStereo1Crc, kMono1Crc, kMono2Crc, kStereo25Crc}) {
    const std::string good = gainFrame(header, 90);
    SCOPED_TRACE(good.size());
    std::string bad = good;
    // Flipping a bit of the stored CRC makes that frame fail its check while its side information
    // stays intact.
    bad[5] ^= 0x01;
    std::string bytes = good + bad + good;
    const metadata::GainReport report = metadata::applyGlobalGain(spanOf(bytes), -2);
    EXPECT_EQ(report.levelledFrames, 3);
    EXPECT_EQ(report.badCrcFrames, 1);
    for (std::size_t f = 0; f < 3; ++f) {
      const std::string frame = bytes.substr(f * good.size(), good.size());
      // All three frames go from 90 to 88, but only the good ones get a fresh CRC; the bad frame's
      // mismatch is kept.
      EXPECT_EQ(gainsOf(frame), std::vector<int>(gainBits(frame).size(), 88)) << f;
      EXPECT_EQ(storedCrc(frame) == crcOf(frame), f != 1) << f;
    }
  }
}

// A copy crosses its buffer's ends inside frames: it must give what the
// rewrite of the whole file in memory gives.
TEST(GlobalGain, StreamedCopyMatchesTheRewriteInMemory) {
  std::string bytes = mp3bytes::id3v2(4, std::string(1000, '\0'));
  // Alternating protected and unprotected frames, with gains cycling through 0..255, make some
  // gains clamp at +5; 333 bytes of junk follow frames 3000 and 6000 only.
  for (int f = 0; f < 8000; ++f) {
    bytes += gainFrame(f % 2 == 0 ? kStereo1 : kStereo1Crc, f % 256);
    if (f % 3001 == 3000) bytes += std::string(333, '\x7F');
  }
  bytes += mp3bytes::id3v1("Long");
  // More than three buffers' worth of bytes makes the copy cross buffer ends several times.
  ASSERT_GT(bytes.size(), 3 * metadata::kGainCopyBytes);
  const testsupport::TempDir dir;
  writeFile(dir / "long.mp3", bytes);
  metadata::GainReport streamed;
  std::string why;
  ASSERT_TRUE(metadata::copyWithGain(dir / "long.mp3", dir / "copy.mp3", 5, &why, &streamed))
      << why;
  // applyGlobalGain rewrites bytes in place after the file was written, so the comparison below
  // checks the streamed copy against that rewrite.
  const metadata::GainReport whole = metadata::applyGlobalGain(spanOf(bytes), 5);
  EXPECT_TRUE(readFile(dir / "copy.mp3") == bytes);
  EXPECT_EQ(streamed.levelledFrames, whole.levelledFrames);
  EXPECT_EQ(streamed.clampedGains, whole.clampedGains);
  // Two frames before junk have no header behind them.
  EXPECT_EQ(whole.levelledFrames, 8000 - 2);
}

TEST(GlobalGain, StreamsItCannotLevelStayAsTheyAre) {
  // The Layer II sample is a fixture under the source tree named by this variable, which must be
  // set.
  const char* source = std::getenv("TRACKDECK_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string layer2 = readFile(fs::path(source) / "tests" / "fixtures" / "layer2.mp2");
  ASSERT_FALSE(layer2.empty());
  // Free format: the rate index is 0 and the frames' lengths are nowhere in their headers.
  std::string freeFormat;
  for (int f = 0; f < 4; ++f) freeFormat += mp3bytes::frame({"\xFF\xFB\x00\x00", 4}, 300);
  struct Case {
    const char* name;
    std::string bytes;
    bool otherLayer;
    bool free;
  };
  const Case cases[] = {{"Layer II", layer2, true, false},
                        {"free format", freeFormat, false, true}};
  for (const Case& c : cases) {
    std::string bytes = c.bytes;
    const metadata::GainReport report = metadata::applyGlobalGain(spanOf(bytes), 3);
    EXPECT_TRUE(bytes == c.bytes) << c.name;
    EXPECT_EQ(report.levelledFrames, 0) << c.name;
    // otherLayerFrames counts frames of another layer, and freeFormat marks a zero rate index;
    // either leaves complete() false and every byte unchanged.
    EXPECT_EQ(report.otherLayerFrames > 0, c.otherLayer) << c.name;
    EXPECT_EQ(report.freeFormat, c.free) << c.name;
    EXPECT_FALSE(report.complete()) << c.name;
  }
}

TEST(GlobalGain, CopyFailuresLeaveNoTargetAndNeverTouchTheSource) {
  const testsupport::TempDir dir;
  std::string why;
  // A missing source fails with a reason and creates no target.
  EXPECT_FALSE(metadata::copyWithGain(dir / "missing.mp3", dir / "copy.mp3", 2, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(fs::exists(dir / "copy.mp3"));
  const std::string audio = gainFrame(kStereo1, 50) + gainFrame(kStereo1, 50);
  writeFile(dir / "song.mp3", audio);
  why.clear();
  // Copying a file onto itself is refused, and the source keeps its bytes.
  EXPECT_FALSE(metadata::copyWithGain(dir / "song.mp3", dir / "song.mp3", 2, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(readFile(dir / "song.mp3"), audio);
}

}  // namespace
