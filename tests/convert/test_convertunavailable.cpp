// trackdeck-cli without its conversion module: MP3s still pass, other files are refused with the
// reason.
#include <gtest/gtest.h>

#include "convert/audioprobe.h"
#include "convert/loudness.h"
#include "convert/transcoder.h"
#include "tests/convert/audiofixtures.h"
#include "tests/support/tempdir.h"

using convertfixtures::fixture;

TEST(ConvertUnavailable, MpegIsStillKnownAndTheRestRefusedWithTheReason) {
  constexpr char kReason[] =
      "conversion is not available: the conversion module trackdeck-convert.so was not found";
  const convert::AudioProbe mp3 = convert::probeAudio(fixture("cbr128.mp3"));
  EXPECT_EQ(mp3.kind, convert::AudioProbe::Kind::Mpeg);
  EXPECT_NEAR(mp3.seconds, 1.07, 0.01);

  const convert::AudioProbe flac = convert::probeAudio(fixture("tone_flac_s44_cover.flac"));
  EXPECT_EQ(flac.kind, convert::AudioProbe::Kind::Unusable);
  EXPECT_EQ(flac.problem, kReason);

  const testsupport::TempDir out;
  const convert::ConvertResult result =
      convert::convertToMp3(fixture("tone_flac_s44_cover.flac"), out / "x.mp3", {});
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.problem, kReason);
  EXPECT_EQ(convertfixtures::listing(out.path()), "");

  // Not even an MP3 is measured: levelling it then applies no gain.
  const convert::Loudness loudness = convert::measureLoudness(fixture("cbr128.mp3"));
  EXPECT_FALSE(loudness.valid);
  EXPECT_EQ(loudness.problem, kReason);
}
