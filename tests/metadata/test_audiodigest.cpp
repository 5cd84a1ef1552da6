// The audio digest: the same frames under any tags give one digest, other audio another.
#include "metadata/audiodigest.h"

#include <gtest/gtest.h>

#include <string>

#include "metadata/bytesource.h"
#include "tests/metadata/mp3bytes.h"

namespace {

// Eight frames by default; the seed alone decides their bodies, so one seed stands for one
// recording.
std::string audio(const char* seed, std::size_t count = 8) {
  return mp3bytes::recording(count, seed);
}

// Wraps the bytes in a MemorySource; an empty result is what the tests below expect when no audio
// frame is found.
std::string digestOf(const std::string& bytes) {
  metadata::MemorySource src(bytes);
  return metadata::audioDigest(src);
}

TEST(AudioDigest, TagsAndHeaderFrameDoNotCount) {
  const std::string frames = audio("a");
  const std::string bare = digestOf(frames);
  // The digest of the bare frames is 64 characters long and is the reference that every tagged or
  // prefixed variant must match.
  ASSERT_EQ(bare.size(), 64u);
  const std::string tagV2 =
      mp3bytes::id3v2(3, mp3bytes::frameV3("TIT2", mp3bytes::text("Track 01")) +
                             std::string(300, '\0'));  // padding
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"ID3v2 before", tagV2 + frames},
      {"ID3v1 after", frames + mp3bytes::id3v1("Track 01", "Unknown Album")},
      {"APE and ID3v1 after", frames + mp3bytes::apeTag() + mp3bytes::id3v1("x")},
      {"all tags", tagV2 + frames + mp3bytes::apeTag() + mp3bytes::id3v1("y")},
      {"Xing header frame", mp3bytes::xingFrame(8, 3336, "LAME3.100") + frames},
      {"Info header frame",
       [&] {
         std::string info = mp3bytes::xingFrame(8, 3336, "LAME3.100");
         // The Info variant swaps the tag name at offset 36, where xingFrame wrote "Xing", and
         // keeps the rest of the header frame.
         info.replace(36, 4, "Info");
         return info + frames;
       }()},
      {"VBRI header frame", mp3bytes::vbriFrame(8, 3336) + frames},
      {"junk before the frames", std::string(100, '\x55') + frames},
  };
  for (const Case& c : cases) EXPECT_EQ(digestOf(c.bytes), bare) << c.name;
}

TEST(AudioDigest, OtherAudioOrNoneDiffers) {
  const std::string one = digestOf(audio("a"));
  EXPECT_NE(digestOf(audio("b")), one) << "other samples";
  EXPECT_NE(digestOf(audio("a", 7)), one) << "a frame less";
  std::string changed = audio("a");
  // Flipping the lowest bit of one mid-stream byte lands inside a frame body, so a single changed
  // audio bit must change the digest.
  changed[changed.size() / 2] ^= 1;
  EXPECT_NE(digestOf(changed), one) << "one bit";
  // An empty digest marks input with no audio: a tag followed by bytes that are not frames, or
  // only a VBR header frame.
  EXPECT_EQ(digestOf(mp3bytes::id3v2(3, std::string(50, '\0')) + std::string(2000, 'x')), "")
      << "no frame";
  EXPECT_EQ(digestOf(mp3bytes::xingFrame(0, 0, "LAME3.100")), "") << "a header frame only";
}

}  // namespace
