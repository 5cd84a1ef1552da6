// The converter as trackdeck-cli reaches it: through the module its loader finds beside the
// program.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "convert/audioprobe.h"
#include "convert/loudness.h"
#include "convert/sourcedigest.h"
#include "convert/transcoder.h"
#include "tests/convert/audiofixtures.h"
#include "tests/support/tempdir.h"

using convertfixtures::fixture;

// An MP3 probes as Mpeg and is passed on as it is; a FLAC probes as Convertible with its codec
// name and its one-second length.
TEST(ConvertModule, ProbesAndConvertsThroughTheModule) {
  EXPECT_EQ(convert::probeAudio(fixture("cbr128.mp3")).kind, convert::AudioProbe::Kind::Mpeg);
  const convert::AudioProbe flac = convert::probeAudio(fixture("tone_flac_s44_cover.flac"));
  ASSERT_EQ(flac.kind, convert::AudioProbe::Kind::Convertible) << flac.problem;
  EXPECT_EQ(flac.codec, "flac");
  EXPECT_NEAR(flac.seconds, 1.0, 0.01);

  const testsupport::TempDir out;
  double last = 0;
  convert::ConvertControl control;
  // The progress callback takes only a fraction of the whole conversion; the last report must be
  // exactly 1.0.
  control.progress = [&](double fraction) { last = fraction; };
  convert::ConvertOptions options;
  options.mode = convert::ConvertOptions::Mode::Cbr;
  options.bitrate = 160;
  // A 48 kHz Opus source comes out as 44.1 kHz MPEG-1 at the requested constant rate, so the
  // module resamples on the way.
  const convert::ConvertResult result =
      convert::convertToMp3(fixture("tone_opus_s48.opus"), out / "x.mp3", options, control);
  ASSERT_TRUE(result.ok) << result.problem;
  EXPECT_EQ(last, 1.0);
  convertfixtures::expectPlayableSecond(out / "x.mp3", "through the module");
}

// A missing source reports the system's own error text, not a message of the converter's.
TEST(ConvertModule, ReasonsAndCancelCrossTheModule) {
  const testsupport::TempDir out;
  const convert::ConvertResult missing =
      convert::convertToMp3(out / "missing.flac", out / "x.mp3", {});
  EXPECT_EQ(missing.problem, "No such file or directory");

  std::atomic<bool> cancel{false};
  convert::ConvertControl control;
  control.cancel = &cancel;
  // Cancel is raised by the first progress report; the result says cancelled, and the output
  // folder holds neither the MP3 nor a partial file.
  control.progress = [&](double) { cancel = true; };
  const convert::ConvertResult stopped =
      convert::convertToMp3(fixture("tone_pcm_s44.wav"), out / "x.mp3", {}, control);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_EQ(convertfixtures::listing(out.path()), "");
}

// The digest is 64 characters and depends on the audio, not on the file's name or path: a copy
// matches, other audio differs. A missing file and a file with no audio both give "".
TEST(ConvertModule, DigestsTheSourcesAudioThroughTheModule) {
  const std::string flac = convert::sourceAudioDigest(fixture("tone_flac_s44_cover.flac"));
  ASSERT_EQ(flac.size(), 64u);
  const testsupport::TempDir dir;
  std::filesystem::copy_file(fixture("tone_flac_s44_cover.flac"), dir / "copy.flac");
  EXPECT_EQ(convert::sourceAudioDigest(dir / "copy.flac"), flac) << "a copy";
  EXPECT_NE(convert::sourceAudioDigest(fixture("tone_pcm_s44.wav")), flac) << "other audio";
  EXPECT_EQ(convert::sourceAudioDigest(dir / "missing.flac"), "") << "no file";
  EXPECT_EQ(convert::sourceAudioDigest(fixture("make_fixtures.sh")), "") << "no audio";
}

// A -12 dB gain shows up in the output's measured integrated loudness and true peak, each within a
// small tolerance of -12; both are measured from the MP3s themselves.
TEST(ConvertModule, MeasuresAndAppliesAGainThroughTheModule) {
  const testsupport::TempDir out;
  const auto source = fixture("tone_pcm_s44.wav");
  convert::ConvertOptions options;
  options.gainDb = -12;
  ASSERT_TRUE(convert::convertToMp3(source, out / "plain.mp3", {}).ok);
  ASSERT_TRUE(convert::convertToMp3(source, out / "lower.mp3", options).ok);
  double last = 0;
  convert::ConvertControl control;
  control.progress = [&](double fraction) { last = fraction; };
  const convert::Loudness plain = convert::measureLoudness(out / "plain.mp3", control);
  const convert::Loudness lower = convert::measureLoudness(out / "lower.mp3");
  ASSERT_TRUE(plain.valid && lower.valid) << plain.problem << lower.problem;
  EXPECT_EQ(last, 1.0);
  EXPECT_NEAR(lower.integrated - plain.integrated, -12, 0.3);
  EXPECT_NEAR(lower.truePeak - plain.truePeak, -12, 0.5);
  EXPECT_GT(plain.seconds, 0.9);

  // A flag already set before measuring starts gives a cancelled, invalid result.
  std::atomic<bool> cancel{true};
  control.cancel = &cancel;
  const convert::Loudness stopped = convert::measureLoudness(source, control);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_FALSE(stopped.valid);
  EXPECT_EQ(convert::measureLoudness(out / "missing.flac").problem, "No such file or directory");
}
