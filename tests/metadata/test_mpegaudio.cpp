// MPEG audio analysis: frame search, VBR headers, figures, encoder guess, real files.
#include "metadata/mpegaudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "metadata/bytesource.h"
#include "tests/metadata/mp3bytes.h"

namespace {

using metadata::TMPEGaudio;
using mp3bytes::frames;
namespace fs = std::filesystem;

// Packs four byte values into a string so a frame header can be written out as its four bytes;
// each value is narrowed to char, so only its low eight bits are kept.
std::string bytes4(unsigned a, unsigned b, unsigned c, unsigned d) {
  return {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)};
}

// A source of any length that holds head at its start and zero bytes after it.
class SparseSource final : public metadata::ByteSource {
 public:
  // head may be far shorter than size; readAt pads the rest with zeros, so a file of gigabytes
  // needs only its first frames in memory.
  SparseSource(std::string head, std::int64_t size) : head_(std::move(head)), size_(size) {}
  [[nodiscard]] std::int64_t size() const override { return size_; }
  // A read that starts at or past size succeeds with an empty out, and a read that runs past size
  // stops at size; only a negative pos fails.
  [[nodiscard]] bool readAt(std::int64_t pos, std::size_t count, std::string& out) override {
    out.clear();
    if (pos < 0) return false;
    for (std::int64_t i = pos; i < size_ && out.size() < count; ++i) {
      // Bytes past head read as zero, which is how SizesBeyond32Bits gets a file of over 3 GiB
      // that is two frames followed by silence.
      out.push_back(i < static_cast<std::int64_t>(head_.size()) ? head_[i] : '\0');
    }
    return true;
  }

 private:
  std::string head_;
  std::int64_t size_;
};

// Pairs ReadFromSource's return value with the object it filled, so a test can check both the
// result and the figures left behind after a failure.
struct Analysis {
  bool result;
  TMPEGaudio audio;
};

// Each call reads into a fresh TMPEGaudio over an in-memory copy of bytes, so no state carries
// over from one row to the next.
Analysis analyse(const std::string& bytes) {
  metadata::MemorySource src(bytes);
  Analysis a{false, {}};
  a.result = a.audio.ReadFromSource(src);
  return a;
}

TEST(MpegAudio, HeaderValidity) {
  struct Row {
    const char* name;
    std::string header;
    bool valid;
  } rows[] = {
      {"MPEG-1 Layer III", bytes4(0xFF, 0xFB, 0x90, 0x00), true},
      {"MPEG-2.5 Layer III", bytes4(0xFF, 0xE3, 0x80, 0xC0), true},
      {"sync short of 11 bits", bytes4(0xFF, 0xDB, 0x90, 0x00), false},
      {"version index 1", bytes4(0xFF, 0xEB, 0x90, 0x00), false},
      {"layer index 0", bytes4(0xFF, 0xF9, 0x90, 0x00), false},
      {"bit-rate index 0 (free format)", bytes4(0xFF, 0xFB, 0x00, 0x00), false},
      {"bit-rate index 15", bytes4(0xFF, 0xFB, 0xF0, 0x00), false},
      {"sample-rate index 3", bytes4(0xFF, 0xFB, 0x9C, 0x00), false},
      {"emphasis 2", bytes4(0xFF, 0xFB, 0x90, 0x02), false},
      {"emphasis 3", bytes4(0xFF, 0xFB, 0x90, 0x03), true},
  };
  // Each invalid row differs from a valid header in one field; emphasis 2 is refused while
  // emphasis 3 is accepted.
  for (const Row& row : rows) {
    EXPECT_EQ(TMPEGaudio::HeaderIsValid(reinterpret_cast<const std::uint8_t*>(row.header.data())),
              row.valid)
        << row.name;
  }
}

TEST(MpegAudio, FrameLength) {
  struct Row {
    const char* name;
    std::string header;
    int bytes;
    std::size_t vbrDistance;
  } rows[] = {
      {"MPEG-1 III 128k 44100", bytes4(0xFF, 0xFB, 0x90, 0x00), 417, 36},
      {"padded", bytes4(0xFF, 0xFB, 0x92, 0x00), 418, 36},
      {"MPEG-1 III mono", bytes4(0xFF, 0xFB, 0x90, 0xC0), 417, 21},
      {"MPEG-1 I 288k", bytes4(0xFF, 0xFF, 0x90, 0x00), 313, 36},
      {"MPEG-1 I padded by 4", bytes4(0xFF, 0xFF, 0x92, 0x00), 317, 36},
      {"MPEG-1 II 384k 32000 padded", bytes4(0xFF, 0xFD, 0xEA, 0x00), 1729, 36},
      {"MPEG-2 II 64k 22050 (half factor)", bytes4(0xFF, 0xF5, 0x80, 0x00), 208, 21},
      {"MPEG-2.5 III 64k 11025 mono", bytes4(0xFF, 0xE3, 0x80, 0xC0), 417, 13},
      // Every version and layer: the factor is 48/144 for MPEG-1, 24/72 below it.
      {"MPEG-1 I 32k 44100 (factor 48, truncated once)", bytes4(0xFF, 0xFF, 0x10, 0x00), 34, 36},
      {"MPEG-1 II 160k 44100", bytes4(0xFF, 0xFD, 0x90, 0x00), 522, 36},
      {"MPEG-2 I 128k 22050", bytes4(0xFF, 0xF7, 0x80, 0x00), 139, 21},
      {"MPEG-2 I padded by 4", bytes4(0xFF, 0xF7, 0x82, 0x00), 143, 21},
      {"MPEG-2 III 64k 22050", bytes4(0xFF, 0xF3, 0x80, 0x00), 208, 21},
      {"MPEG-2.5 I 128k 11025", bytes4(0xFF, 0xE7, 0x80, 0x00), 278, 21},
      {"MPEG-2.5 II 64k 11025 (half factor)", bytes4(0xFF, 0xE5, 0x80, 0x00), 417, 21},
      {"MPEG-2.5 II padded by 1", bytes4(0xFF, 0xE5, 0x82, 0x00), 418, 21},
  };
  for (const Row& row : rows) {
    const auto frame =
        TMPEGaudio::DecodeHeader(reinterpret_cast<const std::uint8_t*>(row.header.data()));
    EXPECT_EQ(TMPEGaudio::FrameBytes(frame), row.bytes) << row.name;
    EXPECT_EQ(TMPEGaudio::VbrHeaderDistance(frame), row.vbrDistance) << row.name;
  }
}

TEST(MpegAudio, ConstantStreamFiguresFromTheFileSize) {
  // 4,000,000 bytes of audio from offset 0, then an ID3v1 tag.
  std::string bytes = frames(2);
  bytes.resize(4000000, '\0');
  bytes += mp3bytes::id3v1("T");
  // The figures come from byte counts: 4,000,000 bytes at 128 kbit/s, which is 16,000 bytes/s,
  // last 250 s, and 4,000,000 / 417 = 9592.3 gives 9592 frames, so the ID3v1 tag appended after
  // the audio is not counted.
  const Analysis a = analyse(bytes);
  ASSERT_TRUE(a.result);
  EXPECT_TRUE(a.audio.FirstFrame().Present);
  EXPECT_EQ(a.audio.FGetBitRate(), 128);
  EXPECT_DOUBLE_EQ(a.audio.FGetDuration(), 250.0);
  EXPECT_EQ(a.audio.FGetFrames(), 9592);
  EXPECT_TRUE(a.audio.FGetValid());
  EXPECT_EQ(a.audio.FGetVersion(), "MPEG 1");
  EXPECT_EQ(a.audio.FGetLayer(), "Layer III");
  EXPECT_EQ(a.audio.FGetChannelMode(), "Stereo");
  EXPECT_EQ(a.audio.FGetEmphasis(), "None");
  EXPECT_EQ(a.audio.FGetSampleRate(), 44100);
}

TEST(MpegAudio, XingHeader) {
  std::string bytes = mp3bytes::xingFrame(10000, 4180000, "Enc 1.00") + frames(1);
  bytes.resize(5000, '\0');
  const Analysis a = analyse(bytes);
  ASSERT_TRUE(a.result);
  EXPECT_TRUE(a.audio.VbrHeader().Present);
  EXPECT_EQ(a.audio.VbrHeader().Signature, "Xing");
  // The rate is derived from the header's counts: 4,180,000 × 8 bits over 10000 × 1152 / 44100 =
  // 261.22 s, reported as whole kbit/s.
  EXPECT_EQ(a.audio.FGetBitRate(), 128);  // 128.0125
  EXPECT_NEAR(a.audio.FGetDuration(), 10000.0 * 1152 / 44100, 1e-9);
  EXPECT_EQ(a.audio.FGetFrames(), 10000);
  EXPECT_TRUE(a.audio.FGetValid());
  // "Enc 1.00" matches none of the encoder prefixes, so the Xing header itself names the encoder.
  EXPECT_EQ(a.audio.FGetEncoderID(), metadata::kEncoderXing);
  EXPECT_EQ(a.audio.FGetEncoder(), "Xing");
}

TEST(MpegAudio, VbrEncoderRules) {
  struct Row {
    const char* name;
    std::string frame;
    int id;
    std::string encoder;
  } rows[] = {
      {"LAME tag", mp3bytes::xingFrame(100, 41800, "LAME3.92"), 3, "LAME 3.92"},
      {"LAME without a version", mp3bytes::xingFrame(100, 41800, "LAME3.x "), 3, "LAME"},
      {"GOGO tag", mp3bytes::xingFrame(100, 41800, "GOGO3.00"), 5, "GoGo"},
      {"MPGE tag", mp3bytes::xingFrame(100, 41800, "MPGE1.00"), 5, "GoGo"},
      {"other tag", mp3bytes::xingFrame(100, 41800, "lame3.92"), 1, "Xing"},
      {"VBRI", mp3bytes::vbriFrame(100, 41800), 2, "FhG"},
  };
  // LAME with a readable version gives id 3 and that version, while "LAME3.x " falls back to plain
  // LAME; GOGO and MPGE both give GoGo; the lowercase "lame3.92" matches nothing and stays Xing; a
  // VBRI header gives FhG.
  for (const Row& row : rows) {
    std::string bytes = row.frame + frames(1);
    bytes.resize(8000, '\0');
    // A tail signature counts only for streams without a VBR header.
    bytes.replace(bytes.size() - 100, 8, "GOGO    ");
    const Analysis a = analyse(bytes);
    ASSERT_TRUE(a.result) << row.name;
    EXPECT_EQ(a.audio.TailEncoderTag(), "") << row.name;
    EXPECT_EQ(a.audio.FGetEncoderID(), row.id) << row.name;
    EXPECT_EQ(a.audio.FGetEncoder(), row.encoder) << row.name;
  }
}

TEST(MpegAudio, VbriHeaderFigures) {
  const Analysis a = analyse(mp3bytes::vbriFrame(1000, 418000) + frames(2));
  ASSERT_TRUE(a.result);
  EXPECT_EQ(a.audio.VbrHeader().Signature, "VBRI");
  EXPECT_EQ(a.audio.VbrHeader().Quality, 0x50);
  EXPECT_EQ(a.audio.FGetFrames(), 1000);
  EXPECT_EQ(a.audio.FGetBitRate(), 128);
}

TEST(MpegAudio, ValidityBounds) {
  struct Row {
    const char* name;
    std::int32_t frameCount;
    std::int32_t streamBytes;
    int bitRate;
    bool valid;
  } rows[] = {
      {"average 7", 1000, 22857, 7, false},
      {"average 8", 1000, 26122, 8, true},
      {"average 448", 1000, 1462857, 448, true},
      {"average 449", 1000, 1466122, 449, false},
      {"0.078 s", 3, 3 * 418, 128, false},
      {"0.104 s", 4, 4 * 418, 128, true},
      {"frame count 0: nominal rate", 0, 0, 128, true},
  };
  // Each byte count puts the average right on a bound: 1000 frames last 1000 × 1152 / 44100 =
  // 26.122 s, so 22,857 bytes average about 7.0 kbit/s and 26,122 bytes about 7.9999 kbit/s, which
  // is reported as 8. Averages from 8 to 448 pass. On length, 3 frames last 0.078 s and fail while
  // 4 frames last 0.104 s and pass. A frame count of 0 falls back to the frame header's nominal
  // 128 kbit/s.
  for (const Row& row : rows) {
    std::string bytes = mp3bytes::xingFrame(row.frameCount, row.streamBytes, "") + frames(1);
    bytes.resize(5000, '\0');
    const Analysis a = analyse(bytes);
    ASSERT_TRUE(a.result) << row.name;
    EXPECT_EQ(a.audio.FGetBitRate(), row.bitRate) << row.name;
    EXPECT_EQ(a.audio.FGetValid(), row.valid) << row.name;
  }
}

TEST(MpegAudio, FrameSearch) {
  const std::string j = std::string(100, 'J');
  struct Row {
    const char* name;
    std::string bytes;
    bool found;
    int offset;
    std::int64_t frameCount;
  } rows[] = {
      {"junk before the first frame", j + frames(20), true, 100, 20},
      {"lone header", frames(1) + std::string(5000, '\0'), false, 0, 0},
      {"free format", frames(20, bytes4(0xFF, 0xFB, 0x00, 0x00)), false, 0, 0},
      // The middle block starts (1800 + 2085) / 2 = 1942 in, 275 bytes before a header.
      {"frame only in the middle block", std::string(1800, '\0') + frames(5), true, 275, 8},
      {"short first block: no middle block", std::string(1800, '\0') + frames(3), false, 0, 0},
  };
  // A header only counts when more frames follow it: a lone header followed by zeros and a run of
  // free-format headers are both missed, and then every figure reads as unknown.
  for (const Row& row : rows) {
    const Analysis a = analyse(row.bytes);
    EXPECT_TRUE(a.result) << row.name;
    EXPECT_EQ(a.audio.FirstFrame().Present, row.found) << row.name;
    EXPECT_EQ(a.audio.FirstFrame().Offset, row.offset) << row.name;
    EXPECT_EQ(a.audio.FGetFrames(), row.frameCount) << row.name;
    if (!row.found) {
      EXPECT_FALSE(a.audio.FGetValid()) << row.name;
      EXPECT_EQ(a.audio.FGetVersion(), "MPEG ?") << row.name;
      EXPECT_EQ(a.audio.FGetChannelMode(), "Unknown") << row.name;
      EXPECT_EQ(a.audio.FGetEncoder(), "Unknown") << row.name;
    }
  }
}

TEST(MpegAudio, MiddleBlockCountsFromTheFileStart) {
  // Tag of 40 bytes, 10000 bytes of silence, 30 frames: the middle block starts
  // at (22550 - 40) / 2 = 11255, 36 bytes before a frame header.
  const std::string bytes =
      mp3bytes::id3v2(3, std::string(30, '\0')) + std::string(10000, '\0') + frames(30);
  const Analysis a = analyse(bytes);
  ASSERT_TRUE(a.result);
  ASSERT_TRUE(a.audio.FirstFrame().Present);
  // Offset is measured from the middle block's start at absolute position 11255: the next header
  // sits at 10040 + 3 × 417 = 11291, which is 36 bytes further on.
  EXPECT_EQ(a.audio.FirstFrame().Offset, 36);
  EXPECT_EQ(a.audio.FGetFrames(), (22550 - 40 - 36) / 417);
  EXPECT_DOUBLE_EQ(a.audio.FGetDuration(), (22550.0 - 40 - 36) * 8 / 128 / 1000);
}

TEST(MpegAudio, ShortStreamWithoutVbrHeaderFailsOnItsTail) {
  // Eight frames fail whether or not an ID3v1 tag follows them, yet the first frame is still
  // reported as present, so a false result does not erase what the frame search found; nine frames
  // succeed.
  for (const bool v1 : {false, true}) {
    std::string bytes = frames(8);  // 3336 bytes
    if (v1) bytes += mp3bytes::id3v1("T");
    const Analysis a = analyse(bytes);
    EXPECT_FALSE(a.result) << "with ID3v1 " << v1;
    EXPECT_TRUE(a.audio.FirstFrame().Present) << "with ID3v1 " << v1;
  }
  const Analysis longer = analyse(frames(9));  // 3753 bytes
  EXPECT_TRUE(longer.result);
}

TEST(MpegAudio, TailSignatures) {
  // 20 frames of 417 bytes, the length of the stream that frames(20) builds.
  const std::int64_t size = 20 * 417;
  struct Row {
    const char* name;
    std::vector<std::pair<std::int64_t, std::string>> marks;  // distance from the end
    std::string tail;
    int id;
    std::string encoder;
  } rows[] = {
      {"LAME", {{100, "LAME3.90"}}, "LAME3.90", 3, "LAME 3.90"},
      {"GOGO", {{100, "GOGO"}}, "GOGO", 5, "GoGo"},
      {"GOGO nearer the end", {{500, "LAME3.90"}, {100, "GOGO"}}, "GOGO", 5, "GoGo"},
      {"LAME nearer the end", {{500, "GOGO"}, {100, "LAME3.90"}}, "LAME3.90", 3, "LAME 3.90"},
      {"at the scan's far end", {{8 + 5 * 417, "LAME3.90"}}, "LAME3.90", 3, "LAME 3.90"},
      {"one byte beyond it", {{9 + 5 * 417, "LAME3.90"}}, "", 4, "Blade"},
      {"behind first letters that start neither",
       {{600, "LAME3.90"}, {400, "GOGX"}, {300, "LAMX"}, {200, "GXGO LL GG"}},
       "LAME3.90",
       3,
       "LAME 3.90"},
      {"nothing", {}, "", 4, "Blade"},
  };
  // Each mark overwrites frame bytes at its distance from the end. The scan reaches exactly 8 + 5
  // × 417 = 2093 bytes back and misses anything one byte further. When several signatures lie in
  // range, the one nearest the end wins, and partial matches such as GOGX, LAMX and GXGO are
  // passed over. With no tail tag, this constant stream is taken as id 4, Blade.
  for (const Row& row : rows) {
    std::string bytes = frames(20);
    for (const auto& [distance, text] : row.marks) {
      bytes.replace(static_cast<std::size_t>(size - distance), text.size(), text);
    }
    const Analysis a = analyse(bytes);
    ASSERT_TRUE(a.result) << row.name;
    EXPECT_EQ(a.audio.TailEncoderTag(), row.tail) << row.name;
    EXPECT_EQ(a.audio.FGetEncoderID(), row.id) << row.name;
    EXPECT_EQ(a.audio.FGetEncoder(), row.encoder) << row.name;
  }
}

TEST(MpegAudio, TailBlockEndsWhereTheId3v1TagBegins) {
  // LAME3.97 sits 20 bytes before the end of the audio. The ID3v1 tag appended after it also holds
  // LAME3.99, but the tag is not scanned, so 3.97 is reported.
  std::string bytes = frames(20);
  bytes.replace(bytes.size() - 20, 8, "LAME3.97");
  bytes += mp3bytes::id3v1("LAME3.99");
  const Analysis a = analyse(bytes);
  ASSERT_TRUE(a.result);
  EXPECT_EQ(a.audio.FGetEncoder(), "LAME 3.97");
}

TEST(MpegAudio, ConstantStreamEncoderRules) {
  struct Row {
    const char* name;
    std::string header;
    bool zeroTail;
    int id;
  } rows[] = {
      {"default", bytes4(0xFF, 0xFB, 0xB0, 0x40), false, 2},
      {"original and CRC", bytes4(0xFF, 0xFA, 0x90, 0x44), false, 3},
      {"stereo at 160k or less", bytes4(0xFF, 0xFB, 0xA0, 0x04), false, 4},
      {"stereo above 160k", bytes4(0xFF, 0xFB, 0xB0, 0x00), false, 2},
      {"copyright and original, no CRC", bytes4(0xFF, 0xFB, 0x90, 0x4C), false, 1},
      {"zero tail and original", bytes4(0xFF, 0xFA, 0x90, 0x44), true, 1},
      {"dual channel and CRC", bytes4(0xFF, 0xFA, 0x90, 0x80), false, 6},
  };
  // Each row builds 20 frames of its header's own length. Writing 1 at byte 6 of the first frame
  // makes ZeroTail false, and leaving that byte at zero makes it true. The id follows the header's
  // flags, its channel mode and whether the rate is above 160k. The zero-tail row shares its
  // header with "original and CRC" but gets id 1 instead of 3.
  for (const Row& row : rows) {
    const auto frame =
        TMPEGaudio::DecodeHeader(reinterpret_cast<const std::uint8_t*>(row.header.data()));
    const std::size_t length = TMPEGaudio::FrameBytes(frame);
    std::string bytes = frames(20, row.header, length);
    if (!row.zeroTail) bytes[6] = 1;
    const Analysis a = analyse(bytes);
    ASSERT_TRUE(a.result) << row.name;
    EXPECT_EQ(a.audio.FirstFrame().ZeroTail, row.zeroTail) << row.name;
    EXPECT_EQ(a.audio.FGetEncoderID(), row.id) << row.name;
  }
}

TEST(MpegAudio, SizesBeyond32Bits) {
  // 3 << 30 is 3,221,225,472 bytes, past the largest int32. It splits into 7,724,761 whole frames
  // of 417 bytes with 135 bytes left over.
  constexpr std::int64_t kSize = std::int64_t{3} << 30;
  SparseSource src(frames(2), kSize);
  TMPEGaudio audio;
  ASSERT_TRUE(audio.ReadFromSource(src));
  EXPECT_EQ(audio.FileSize(), kSize);
  EXPECT_EQ(audio.FGetFrames(), kSize / 417);
  EXPECT_DOUBLE_EQ(audio.FGetDuration(), static_cast<double>(kSize) * 8 / 128 / 1000);

  // frames x 1152 passes 2^31 long before the frame count does.
  std::string bytes = mp3bytes::xingFrame(2000000000, 2000000000, "") + frames(1);
  bytes.resize(5000, '\0');
  const Analysis a = analyse(bytes);
  // 2e9 × 1152 / 44100 is about 52,244,897.96 s; the product 2.304e12 would not fit in 32 bits.
  EXPECT_NEAR(a.audio.FGetDuration(), 2e9 * 1152 / 44100, 1e-3);
}

TEST(MpegAudio, ResetBetweenFiles) {
  TMPEGaudio audio;
  const std::string first =
      mp3bytes::id3v2(3, mp3bytes::frameV3("TIT2", mp3bytes::text("T"))) + frames(20);
  metadata::MemorySource one(first);
  ASSERT_TRUE(audio.ReadFromSource(one));
  EXPECT_TRUE(audio.FGetValid());
  EXPECT_EQ(audio.TagV2().Title(), "T");
  const std::string junk(5000, 'x');
  metadata::MemorySource two(junk);
  // Reading junk with the same object still returns true but finds no frame, and it clears the
  // first file's validity, its FileSize and its ID3v2 tag.
  ASSERT_TRUE(audio.ReadFromSource(two));
  EXPECT_FALSE(audio.FGetValid());
  EXPECT_EQ(audio.FileSize(), 0);
  EXPECT_FALSE(audio.TagV2().HasTag());
  // A 3-byte source is too short to analyse, and ReadFromSource returns false.
  metadata::MemorySource tiny("ID3");
  EXPECT_FALSE(audio.ReadFromSource(tiny));
}

TEST(MpegAudio, FixtureFiles) {
  // The fixture directory comes from TRACKDECK_SOURCE_DIR, and the test fails rather than skips
  // when that variable is unset.
  const char* source = std::getenv("TRACKDECK_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const fs::path dir = fs::path(source) / "tests" / "fixtures";
  struct Row {
    const char* file;
    const char* version;
    const char* layer;
    const char* mode;
    int sampleRate;
    int bitRate;
    std::int64_t frames;
    double duration;
    const char* encoder;
  } rows[] = {
      {"cbr128.mp3", "MPEG 1", "Layer III", "Joint Stereo", 44100, 128, 41, 1.0709375, "LAME 3.10"},
      {"vbr_xing.mp3", "MPEG 1", "Layer III", "Joint Stereo", 44100, 37, 78, 78 * 1152 / 44100.0,
       "LAME 3.10"},
      {"abr96.mp3", "MPEG 1", "Layer III", "Joint Stereo", 32000, 68, 29, 29 * 1152 / 32000.0,
       "LAME 3.10"},
      {"mpeg2_22050.mp3", "MPEG 2", "Layer III", "Joint Stereo", 22050, 64, 42, 1.097, "LAME 3.10"},
      {"mpeg25_11025_mono.mp3", "MPEG 2.5", "Layer III", "Mono", 11025, 32, 23, 1.20125,
       "LAME 3.10"},
      {"crc_copyright.mp3", "MPEG 1", "Layer III", "Joint Stereo", 44100, 128, 40, 1.044875,
       "LAME 3.10"},
      {"layer2.mp2", "MPEG 1", "Layer II", "Stereo", 44100, 192, 39, 1.01725, "FhG"},
      {"id3v23_utf16.mp3", "MPEG 1", "Layer III", "Joint Stereo", 44100, 128, 41, 1.0709375,
       "LAME 3.10"},
      {"id3v1_only.mp3", "MPEG 1", "Layer III", "Joint Stereo", 44100, 128, 41, 1.0709375,
       "LAME 3.10"},
  };
  // For constant-rate files the expected duration equals the audio bytes over the nominal rate;
  // for example, 1.0709375 s is 17,135 bytes at 16,000 bytes/s. For the VBR and ABR rows it is
  // frames × 1152 / sample rate.
  for (const Row& row : rows) {
    TMPEGaudio audio;
    ASSERT_TRUE(audio.ReadFromFile(dir / row.file)) << row.file;
    EXPECT_TRUE(audio.FGetValid()) << row.file;
    EXPECT_EQ(audio.FGetVersion(), row.version) << row.file;
    EXPECT_EQ(audio.FGetLayer(), row.layer) << row.file;
    EXPECT_EQ(audio.FGetChannelMode(), row.mode) << row.file;
    EXPECT_EQ(audio.FGetSampleRate(), row.sampleRate) << row.file;
    EXPECT_EQ(audio.FGetBitRate(), row.bitRate) << row.file;
    EXPECT_EQ(audio.FGetFrames(), row.frames) << row.file;
    EXPECT_NEAR(audio.FGetDuration(), row.duration, 1e-9) << row.file;
    EXPECT_EQ(audio.FGetEncoder(), row.encoder) << row.file;
  }
}

}  // namespace
