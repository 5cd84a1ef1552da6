// Conversions of the audio fixtures, read back with the tool's own stream and tag readers.
#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "convert/audioprobe.h"
#include "convert/mp3tags.h"
#include "convert/transcoder.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/mpegaudio.h"
#include "platform/codepage.h"
#include "tests/convert/audiofixtures.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;
using convertfixtures::fixture;
using convertfixtures::kAudioFixtures;

namespace {

// Width and height from a JPEG's frame header; zeros when it has none.
std::pair<int, int> jpegSize(const TagLib::ByteVector& jpeg) {
  // Reading starts past the two-byte start marker. Each segment is 0xFF, a marker byte, then a
  // big-endian length that counts its own two bytes, so the next segment starts at at + 2 +
  // length. A start-of-frame marker 0xC0 to 0xC3 holds the height at +5 and the width at +7; the
  // pair is returned width first. at + 9 < size keeps +8 in range, and any byte other than 0xFF
  // ends the search with zeros.
  const auto byte = [&jpeg](unsigned at) { return static_cast<unsigned char>(jpeg[at]); };
  for (unsigned at = 2; at + 9 < jpeg.size();) {
    if (byte(at) != 0xFF) return {};
    const unsigned marker = byte(at + 1);
    if (marker >= 0xC0 && marker <= 0xC3)
      return {byte(at + 7) << 8 | byte(at + 8), byte(at + 5) << 8 | byte(at + 6)};
    at += 2 + (byte(at + 2) << 8 | byte(at + 3));
  }
  return {};
}

// The pictures of an MP3's ID3v2 tag, copied out before the file closes.
struct Picture {
  std::string mimeType;
  TagLib::ID3v2::AttachedPictureFrame::Type type;
  TagLib::ByteVector data;
};
std::vector<Picture> pictures(const fs::path& mp3) {
  // Opened without reading audio properties; the tag's picture data is copied into each Picture,
  // so it outlives the file.
  TagLib::MPEG::File file(mp3.c_str(), false);
  std::vector<Picture> found;
  if (!file.hasID3v2Tag()) return found;
  for (const TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList("APIC")) {
    const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
    if (picture != nullptr)
      found.push_back({picture->mimeType().to8Bit(), picture->type(), picture->picture()});
  }
  return found;
}

std::string vbrSignature(const fs::path& mp3) {
  metadata::TMPEGaudio audio;
  // The signature of the MP3's VBR header, or "" when the stream cannot be read at all.
  return audio.ReadFromFile(mp3) ? audio.VbrHeader().Signature : std::string();
}

}  // namespace

// Each fixture is converted with default options. The result must be a VBR MP3 with an ID3v2.3 tag
// holding the same UTF-8 text and an ID3v1 tag in CP932 bytes, and no cover. Afterwards, no
// ".tmp-" file may be left in the output folder.
TEST(Transcoder, EveryFormatBecomesATaggedMp3) {
  const testsupport::TempDir out;
  for (const auto& row : kAudioFixtures) {
    const fs::path mp3 = out / (std::string(row.file) + ".mp3");
    const convert::ConvertResult result = convert::convertToMp3(fixture(row.file), mp3, {});
    ASSERT_TRUE(result.ok) << row.file << ": " << result.problem;
    EXPECT_EQ(result.warning, "") << row.file << ": a sound file warns of nothing";
    convertfixtures::expectPlayableSecond(mp3, row.file);
    // VBR by default: the info frame carries the frame count players take the length from.
    EXPECT_EQ(vbrSignature(mp3), "Xing") << row.file;

    metadata::TID3v2 v2;
    ASSERT_TRUE(v2.ReadFromFile(mp3));
    EXPECT_EQ(v2.TagVersion(), 3) << row.file;
    EXPECT_EQ(v2.Spellings().title, row.title) << row.file;
    EXPECT_EQ(v2.Spellings().artist, row.artist) << row.file;
    EXPECT_EQ(v2.Spellings().album, row.album) << row.file;
    EXPECT_EQ(v2.Spellings().year, row.year) << row.file;
    EXPECT_EQ(v2.Spellings().genre, row.genre) << row.file;
    EXPECT_EQ(v2.Spellings().comment, row.comment) << row.file;
    EXPECT_EQ(v2.Track(), row.track) << row.file;

    // The classic reading: CP932 bytes, as the player's own tools wrote them.
    metadata::TID3v1 v1;
    ASSERT_TRUE(v1.ReadFromFile(mp3, {false, "CP932"}));
    EXPECT_TRUE(v1.HasTag()) << row.file;
    EXPECT_EQ(v1.Title(), platform::utf8ToCp932(row.title)) << row.file;
    EXPECT_EQ(v1.Artist(), platform::utf8ToCp932(row.artist)) << row.file;
    EXPECT_EQ(v1.Comment(), platform::utf8ToCp932(row.comment)) << row.file;
    EXPECT_EQ(v1.Year(), row.year) << row.file;
    EXPECT_EQ(v1.Genre(), row.genre) << row.file;
    EXPECT_EQ(v1.Track(), row.track) << row.file;
    EXPECT_TRUE(pictures(mp3).empty()) << row.file << ": a cover only when asked for";
  }
  EXPECT_EQ(convertfixtures::listing(out.path()).find(".tmp-"), std::string::npos);
}

// Refusals are checked twice: the conversion's problem must contain the reason, and the output
// folder must stay empty. The probe must give the reason exactly, except for the cut FLAC, which
// is only known damaged once it is decoded.
TEST(Transcoder, FilesItCannotTakeAreRefusedWithAReason) {
  const testsupport::TempDir dir;
  testsupport::writeFile(dir / "notes.flac", "just some words, no audio at all\n");
  const std::string flac = testsupport::readFile(fixture("tone_flac_s44_cover.flac"));
  testsupport::writeFile(dir / "cut.flac", std::string_view(flac).substr(0, flac.size() / 2));
  fs::create_directory(dir / "folder.ogg");
  const struct {
    const char* file;
    const char* problem;
  } rows[] = {
      {"notes.flac", "not an audio file"},
      {"missing.flac", "No such file or directory"},
      {"folder.ogg", "not an audio file"},
      {"cut.flac", "the file is damaged or cut short"},
  };
  for (const auto& row : rows) {
    const fs::path mp3 = dir / "out" / (std::string(row.file) + ".mp3");
    fs::create_directories(mp3.parent_path());
    const convert::ConvertResult result = convert::convertToMp3(dir / row.file, mp3, {});
    EXPECT_FALSE(result.ok) << row.file;
    EXPECT_NE(result.problem.find(row.problem), std::string::npos)
        << row.file << ": " << result.problem;
    EXPECT_EQ(convertfixtures::listing(mp3.parent_path()), "") << row.file;
    if (std::string_view(row.file) != "cut.flac") {
      const convert::AudioProbe probe = convert::probeAudio(dir / row.file);
      EXPECT_EQ(probe.kind, convert::AudioProbe::Kind::Unusable) << row.file;
      EXPECT_EQ(probe.problem, row.problem) << row.file;
    }
  }
}

// A minimal WAV: RIFF size is 36 + data length; a 16-byte fmt chunk gives PCM format 1, one
// channel, 8000 Hz, 16000 bytes a second, 2-byte blocks and 16 bits. Samples climb by 64 and wrap
// at 0x3FFF. The output must still be 44.1 kHz stereo, with empty ID3v1 fields and track 0.
TEST(Transcoder, UntaggedLowRateSourceGivesAPlainMp3) {
  // One second of a ramp, 8 kHz mono 16-bit PCM, with no tag of any kind.
  constexpr std::uint32_t kRate = 8000;
  std::string pcm;
  for (std::uint32_t i = 0; i < kRate; ++i) {
    const auto sample = static_cast<std::uint16_t>((i * 64) & 0x3FFF);
    pcm += {static_cast<char>(sample & 0xFF), static_cast<char>(sample >> 8)};
  }
  const auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  const std::string wav = "RIFF" + le32(36 + static_cast<std::uint32_t>(pcm.size())) + "WAVEfmt " +
                          le32(16) + std::string("\x01\x00\x01\x00", 4) + le32(kRate) +
                          le32(kRate * 2) + std::string("\x02\x00\x10\x00", 4) + "data" +
                          le32(static_cast<std::uint32_t>(pcm.size())) + pcm;
  const testsupport::TempDir dir;
  testsupport::writeFile(dir / "plain.wav", wav);
  const convert::ConvertResult result =
      convert::convertToMp3(dir / "plain.wav", dir / "plain.mp3", {});
  ASSERT_TRUE(result.ok) << result.problem;
  convertfixtures::expectPlayableSecond(dir / "plain.mp3", "untagged");
  metadata::TID3v1 v1;
  ASSERT_TRUE(v1.ReadFromFile(dir / "plain.mp3"));
  EXPECT_EQ(v1.Title(), "");
  EXPECT_EQ(v1.Genre(), "");
  EXPECT_EQ(v1.Track(), 0);
}

TEST(Transcoder, ProbeTellsMpegFromWhatNeedsConverting) {
  const convert::AudioProbe mp3 = convert::probeAudio(fixture("cbr128.mp3"));
  EXPECT_EQ(mp3.kind, convert::AudioProbe::Kind::Mpeg);
  for (const auto& row : kAudioFixtures) {
    const convert::AudioProbe probe = convert::probeAudio(fixture(row.file));
    EXPECT_EQ(probe.kind, convert::AudioProbe::Kind::Convertible) << row.file << probe.problem;
    EXPECT_NEAR(probe.seconds, 1.0, 0.05) << row.file;
  }
}

// Cancel is raised on the third report; exactly three reports mean the converter stops before
// reporting again, and neither the output nor a partial file is left.
TEST(Transcoder, CancelledConversionLeavesNothing) {
  const testsupport::TempDir out;
  std::atomic<bool> cancel{false};
  int reports = 0;
  convert::ConvertControl control;
  control.cancel = &cancel;
  control.progress = [&](double) { cancel = ++reports >= 3; };
  const convert::ConvertResult result =
      convert::convertToMp3(fixture("tone_pcm_s44.wav"), out / "x.mp3", {}, control);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(reports, 3);
  EXPECT_EQ(convertfixtures::listing(out.path()), "");
}

// Reports never fall, the first is already above zero, and the last is exactly 1.0.
TEST(Transcoder, ProgressRisesToTheEnd) {
  const testsupport::TempDir out;
  std::vector<double> seen;
  convert::ConvertControl control;
  control.progress = [&](double fraction) { seen.push_back(fraction); };
  ASSERT_TRUE(convert::convertToMp3(fixture("tone_vorbis_m48.ogg"), out / "x.mp3", {}, control).ok);
  ASSERT_GT(seen.size(), 2u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_GT(seen.front(), 0.0);
  EXPECT_EQ(seen.back(), 1.0);
}

// Each requested constant rate, here from a 22 kHz mono AAC, is the bit rate read back from the
// MP3's frames.
TEST(Transcoder, ConstantBitRateIsTheOneAskedFor) {
  const testsupport::TempDir out;
  for (const int kbps : {128, 256, 320}) {
    convert::ConvertOptions options;
    options.mode = convert::ConvertOptions::Mode::Cbr;
    options.bitrate = kbps;
    const fs::path mp3 = out / (std::to_string(kbps) + ".mp3");
    ASSERT_TRUE(convert::convertToMp3(fixture("tone_aac_m22.m4a"), mp3, options).ok);
    metadata::TMPEGaudio audio;
    ASSERT_TRUE(audio.ReadFromFile(mp3));
    EXPECT_EQ(audio.FGetBitRate(), kbps);
  }
}

TEST(Transcoder, KeptCoverIsASmallJpeg) {
  const testsupport::TempDir out;
  convert::ConvertOptions options;
  options.keepCover = true;
  const fs::path mp3 = out / "cover.mp3";
  ASSERT_TRUE(convert::convertToMp3(fixture("tone_flac_s44_cover.flac"), mp3, options).ok);
  const std::vector<Picture> covers = pictures(mp3);
  ASSERT_EQ(covers.size(), 1u);
  EXPECT_EQ(covers[0].mimeType, "image/jpeg");
  EXPECT_EQ(covers[0].type, TagLib::ID3v2::AttachedPictureFrame::FrontCover);
  // The 400x320 source, scaled keeping its shape.
  EXPECT_EQ(jpegSize(covers[0].data), std::make_pair(300, 240));
  convertfixtures::expectPlayableSecond(mp3, "with cover");
}

// Only audio frames are garbled, so the track is still written and the skipped data is reported as
// a warning rather than a failure.
TEST(Transcoder, AFlacDamagedInTheMiddleIsConvertedWithAWarning) {
  const testsupport::TempDir dir;
  testsupport::writeFile(dir / "damaged.flac", convertfixtures::damagedFlac());
  const convert::ConvertResult result =
      convert::convertToMp3(dir / "damaged.flac", dir / "damaged.mp3", {});
  ASSERT_TRUE(result.ok) << result.problem;
  EXPECT_NE(result.warning.find("damaged audio data was skipped"), std::string::npos)
      << result.warning;
  EXPECT_TRUE(fs::exists(dir / "damaged.mp3")) << "the track is still written";
}

// The source is read by its content, not its name: an M4A named .mp3 keeps its tags through
// reading and conversion.
TEST(Transcoder, ASourceNamedMp3ThatHoldsAnotherFormatKeepsItsTags) {
  const testsupport::TempDir dir;
  const convertfixtures::AudioFixture& m4a = kAudioFixtures[3];
  fs::copy_file(fixture(m4a.file), dir / "mislabelled.mp3");
  EXPECT_EQ(convert::readSourceTags(dir / "mislabelled.mp3").title, m4a.title);
  const convert::ConvertResult result =
      convert::convertToMp3(dir / "mislabelled.mp3", dir / "out.mp3", {});
  ASSERT_TRUE(result.ok) << result.problem;
  metadata::TID3v2 v2;
  ASSERT_TRUE(v2.ReadFromFile(dir / "out.mp3"));
  EXPECT_EQ(v2.Spellings().title, m4a.title);
  EXPECT_EQ(v2.Spellings().artist, m4a.artist);
  EXPECT_EQ(v2.Track(), m4a.track);
}
