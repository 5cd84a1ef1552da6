// Loudness measured and levelled, checked against ffmpeg's own EBU R128 meter on generated sources.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <taglib/mp4file.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/gaintags.h"
#include "convert/levelling.h"
#include "convert/loudness.h"
#include "convert/transcoder.h"
#include "tests/convert/audiofixtures.h"
#include "tests/support/loudnessref.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;
using namespace loudnessref;  // NOLINT: the test speaks its helpers' words

// Each row generates a five-second source through makeSource with an ffmpeg filter and checks the
// measurement against ffmpeg's meter within 0.3. It then converts with the levelling gain and
// meters the MP3 again, to see that the gain reached the target or stopped at the ceiling.
TEST(Loudness, MeasuresAsFfmpegAndLevelsConversionsToTheTarget) {
  struct Row {
    const char* name;
    const std::string& source;
    const char* filter;
    const char* layout;
    bool peakLimited;  // the ceiling, not the target, sets the gain
  };
  const Row rows[] = {
      {"quiet.flac", kPink, "volume=-9.3dB", "stereo", false},
      {"quiet.wav", kPink, "volume=-9.3dB", "stereo", false},
      {"loud.flac", kChord, "volume=0dB", "stereo", false},
      {"loud.wav", kChord, "volume=0dB", "stereo", false},
      // Plays on both sides of the player: measured as ffmpeg's dual mono.
      {"mono.flac", kPink, "volume=-6dB", "mono", false},
      {"clicks.flac", kClicks, "volume=0dB", "stereo", true},
  };
  const testsupport::TempDir dir;
  for (const Row& row : rows) {
    // The mono flag asks the reference meter for dual mono, matching how the measurement counts a
    // one-channel source.
    const bool mono = std::string(row.layout) == "mono";
    const fs::path source = makeSource(dir.path(), row.name, row.source, row.filter, row.layout);
    const Reference reference = ffmpegLoudness(source, mono);
    const convert::Loudness measured = convert::measureLoudness(source);
    ASSERT_TRUE(measured.valid) << row.name << ": " << measured.problem;
    EXPECT_FALSE(measured.fromTags) << row.name;
    EXPECT_NEAR(measured.integrated, reference.integrated, 0.3) << row.name;
    EXPECT_NEAR(measured.truePeak, reference.truePeak, 0.3) << row.name;
    EXPECT_NEAR(measured.seconds, 5.0, 0.01) << row.name;

    // The ceiling handed to levellingGain is the levelling ceiling less the encoding headroom, so
    // the MP3, metered after encoding, is still held to -1 dBTP below.
    const double gain =
        convert::levellingGain(measured, convert::kLevellingTarget,
                               convert::kLevellingCeiling - convert::kEncodingHeadroom);
    convert::ConvertOptions options;
    options.gainDb = gain;
    const fs::path mp3 = dir / (std::string(row.name) + ".mp3");
    const convert::ConvertResult converted = convert::convertToMp3(source, mp3, options);
    ASSERT_TRUE(converted.ok) << row.name << ": " << converted.problem;
    const Reference levelled = ffmpegLoudness(mp3);
    // Unlimited rows must land on -18 LUFS; a peak-limited row lands wherever its gain takes it,
    // measured integrated plus gain.
    const double expected = row.peakLimited ? measured.integrated + gain : -18.0;
    EXPECT_NEAR(levelled.integrated, expected, 0.5) << row.name << " with gain " << gain;
    // A row is peak-limited exactly when its gain falls more than 0.5 dB short of what the target
    // needs. For example, a source at -30 LUFS needs +12, so a gain below 11.5 means the ceiling
    // decided.
    EXPECT_EQ(gain < -18.0 - measured.integrated - 0.5, row.peakLimited) << row.name;
    EXPECT_LE(levelled.truePeak, -1.0) << row.name << " with gain " << gain;
  }
}

TEST(Loudness, WellFormedGainTagsStandInForMeasuring) {
  struct Row {
    const char* name;
    std::vector<std::string> tags;  // ffmpeg arguments
    bool fromTags;
    double integrated;  // LUFS, as the tags state it (ignored when measured)
  };
  // tag builds one "-metadata key=value" argument pair; join appends one list of arguments to
  // another.
  const auto tag = [](const std::string& key, const std::string& value) {
    return std::vector<std::string>{"-metadata", key + "=" + value};
  };
  const auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<std::string> peak = tag("REPLAYGAIN_TRACK_PEAK", "0.5");
  const Row rows[] = {
      {"vorbis.flac", join(tag("REPLAYGAIN_TRACK_GAIN", "-3.50 dB"), peak), true, -14.5},
      {"id3.mp3", join(tag("REPLAYGAIN_TRACK_GAIN", "+2.00 dB"), peak), true, -20.0},
      {"ape.wv", join(tag("REPLAYGAIN_TRACK_GAIN", "1 dB"), peak), true, -19.0},
      {"vorbis.ogg", join(tag("REPLAYGAIN_TRACK_GAIN", "-1 dB"), peak), true, -17.0},
      {"freeform.m4a", {}, true, -16.0},
      {"r128.flac", join(tag("R128_TRACK_GAIN", "-512"), peak), true, -21.0},
      {"malformed.flac", join(tag("REPLAYGAIN_TRACK_GAIN", "loud"), peak), false, 0},
      {"nopeak.flac", tag("REPLAYGAIN_TRACK_GAIN", "-3.50 dB"), false, 0},
  };
  const testsupport::TempDir dir;
  for (const Row& row : rows) {
    const fs::path source =
        makeSource(dir.path(), row.name, kPink, "volume=-9.3dB", "stereo", row.tags);
    // ffmpeg writes no freeform items: TagLib adds them, in the lower case iTunes uses.
    if (source.extension() == ".m4a") {
      TagLib::MP4::File m4a(source.c_str());
      ASSERT_TRUE(m4a.isValid() && m4a.tag() != nullptr);
      m4a.tag()->setItem("----:com.apple.iTunes:replaygain_track_gain",
                         TagLib::StringList("-2 dB"));
      m4a.tag()->setItem("----:com.apple.iTunes:replaygain_track_peak", TagLib::StringList("0.5"));
      ASSERT_TRUE(m4a.save());
    }
    const convert::Loudness loudness = convert::measureLoudness(source);
    ASSERT_TRUE(loudness.valid) << row.name << ": " << loudness.problem;
    EXPECT_EQ(loudness.fromTags, row.fromTags) << row.name;
    // Even figures taken from tags come with the audio's own length.
    EXPECT_NEAR(loudness.seconds, 5.0, 0.1) << row.name;
    if (row.fromTags) {
      EXPECT_NEAR(loudness.integrated, row.integrated, 1e-9) << row.name;
      EXPECT_NEAR(loudness.truePeak, -6.0206, 1e-3) << row.name;
    } else {
      // Measured: the audio's own -30 LUFS, not what a tag claims.
      EXPECT_NEAR(loudness.integrated, -30.0, 0.5) << row.name;
    }
    EXPECT_FALSE(loudness.albumFromTags) << row.name;
  }
}

namespace {

// The figures the tags give, in a line: "-16.00 LUFS 0.00 dBTP, album ..."; "measure" for none.
std::string figures(const convert::Loudness& loudness) {
  // Track figures are given to two decimals, with the album's appended only when the tags held
  // album figures; an invalid result reads "measure".
  if (!loudness.valid) return "measure";
  char text[128];
  std::snprintf(text, sizeof text, "%.2f LUFS %.2f dBTP", loudness.integrated, loudness.truePeak);
  std::string line = text;
  if (loudness.albumFromTags) {
    std::snprintf(text, sizeof text, ", album %.2f LUFS %.2f dBTP", loudness.albumIntegrated,
                  loudness.albumPeak);
    line += text;
  }
  return line;
}

}  // namespace

// Each row turns a set of tags into figures. A ReplayGain gain is subtracted from its reference,
// -18 LUFS unless stated: -6.48 dB gives -11.52. A reference in plain dB is a sound pressure, 89
// dB meaning -18 LUFS, so 83 dB is -24 and the -2 dB gain gives -22. A unit of LUFS, or no unit at
// all, is taken as loudness. An R128 gain counts from -23 LUFS: -1280/256 = -5 dB gives -18. When
// the reference does not parse, the R128 gain (256 is 1 dB, giving -24) is used, or nothing at
// all. Album gains work the same way; with no album peak the track's peak is used.
TEST(Loudness, GainTagsAreReadInTheirOwnReference) {
  struct Row {
    convert::GainTags tags;
    const char* figures;
  };
  const std::string gain = "REPLAYGAIN_TRACK_GAIN";
  const std::string peak = "REPLAYGAIN_TRACK_PEAK";
  const std::string reference = "REPLAYGAIN_REFERENCE_LOUDNESS";
  const std::string r128 = "R128_TRACK_GAIN";
  const Row rows[] = {
      {{}, "measure"},
      {{{gain, "-6.48 dB"}, {peak, "1.0"}}, "-11.52 LUFS 0.00 dBTP"},
      {{{gain, "+1.5DB"}, {peak, "0.5"}}, "-19.50 LUFS -6.02 dBTP"},
      // ReplayGain 1's reference as a sound pressure: 89 dB is -18 LUFS.
      {{{gain, "-2 dB"}, {peak, "1"}, {reference, "89 dB"}}, "-16.00 LUFS 0.00 dBTP"},
      {{{gain, "-2 dB"}, {peak, "1"}, {reference, "83.0 dB"}}, "-22.00 LUFS 0.00 dBTP"},
      {{{gain, "-2 dB"}, {peak, "1"}, {reference, "-23 LUFS"}}, "-21.00 LUFS 0.00 dBTP"},
      {{{gain, "-2"}, {peak, "1"}, {reference, "-14"}}, "-12.00 LUFS 0.00 dBTP"},
      // A reference that does not parse leaves the ReplayGain gain meaningless.
      {{{gain, "-2 dB"}, {peak, "1"}, {reference, "-14 dBFS"}, {r128, "256"}},
       "-24.00 LUFS 0.00 dBTP"},
      {{{gain, "-2 dB"}, {peak, "1"}, {reference, "-14 dBFS"}}, "measure"},
      {{{r128, "-1280"}, {peak, "0.1"}}, "-18.00 LUFS -20.00 dBTP"},
      // Without a peak the gain could clip: measured.
      {{{gain, "-2 dB"}}, "measure"},
      {{{r128, "-1280"}}, "measure"},
      {{{gain, "-1 dB"},
        {peak, "0.5"},
        {"REPLAYGAIN_ALBUM_GAIN", "-2 dB"},
        {"REPLAYGAIN_ALBUM_PEAK", "1"}},
       "-17.00 LUFS -6.02 dBTP, album -16.00 LUFS 0.00 dBTP"},
      {{{gain, "-1 dB"}, {peak, "0.5"}, {"R128_ALBUM_GAIN", "0"}},
       "-17.00 LUFS -6.02 dBTP, album -23.00 LUFS -6.02 dBTP"},
      {{{gain, "-1 dB"}, {peak, "1"}, {"REPLAYGAIN_ALBUM_GAIN", "x"}}, "-17.00 LUFS 0.00 dBTP"},
  };
  for (const Row& row : rows) {
    std::string name;
    for (const auto& [key, value] : row.tags) name += key + "=" + value + " ";
    const convert::Loudness loudness = convert::loudnessFromGainTags(row.tags);
    EXPECT_EQ(figures(loudness), row.figures) << name;
    // Figures from loudnessFromGainTags are either taken from tags or absent, never a measurement.
    EXPECT_EQ(loudness.fromTags, loudness.valid) << name;
  }

  // Each makes its tag count as absent, and the file then measured.
  struct Malformed {
    std::string key;
    std::vector<const char*> values;
  };
  const Malformed malformed[] = {
      {gain, {"", "loud", "nan", "inf dB", "1e3", "3 dB extra", "+-3", "3,5 dB", "65 dB", "-3 LU"}},
      {peak, {"", "0", "-0.5", "0.5 dB", "1000", "nan"}},
      {reference, {"loud", "89 dBA", "0 dB", "-80 LUFS", "5 LUFS"}},
      {r128, {"12.5", "40000", "-40000", "0x10", "256 dB", ""}},
  };
  // Each bad value replaces one key in otherwise good tags, so that value alone decides the
  // outcome. For R128 rows the start is a peak with no other gain, so the bad R128 gain is the
  // only one present.
  const convert::GainTags good = {{gain, "1 dB"}, {peak, "1"}};
  for (const Malformed& row : malformed) {
    for (const char* value : row.values) {
      convert::GainTags tags = row.key == r128 ? convert::GainTags{{peak, "1"}} : good;
      tags[row.key] = value;
      EXPECT_EQ(figures(convert::loudnessFromGainTags(tags)), "measure") << row.key << "=" << value;
    }
  }
}

// The expected gains follow min(target - integrated, ceiling - truePeak), with a default target of
// -18 and a ceiling of -1. Quiet at -30 with peaks at -5 gets min(12, 4) = 4; loud at -8 with a
// 0.5 peak gets min(-10, -1.5) = -10. An invalid measurement gets 0.
TEST(Levelling, GainMeetsTheTargetUnlessThePeakWouldPassTheCeiling) {
  struct Row {
    const char* name;
    bool valid;
    double integrated;
    double truePeak;
    double gain;
  };
  const Row rows[] = {
      {"quiet, low peaks", true, -30, -14, 12},
      {"quiet, peaks limit", true, -30, -5, 4},
      {"loud", true, -8, 0.5, -10},
      {"at the target", true, -18, -3, 0},
      {"at the target, peaks over the ceiling", true, -18, 0, -1},
      {"not measured", false, -30, -12, 0},
  };
  for (const Row& row : rows) {
    convert::Loudness loudness;
    loudness.valid = row.valid;
    loudness.integrated = row.integrated;
    loudness.truePeak = row.truePeak;
    EXPECT_DOUBLE_EQ(convert::levellingGain(loudness), row.gain) << row.name;
  }
  convert::Loudness quiet;
  quiet.valid = true;
  quiet.integrated = -30;
  quiet.truePeak = -20;
  // Passing a target and ceiling replaces both: min(-23 + 30, -2 + 20) = 7, and min(-10 + 30, -2 +
  // 20) = 18.
  EXPECT_DOUBLE_EQ(convert::levellingGain(quiet, -23, -2), 7) << "own target";
  EXPECT_DOUBLE_EQ(convert::levellingGain(quiet, -10, -2), 18) << "own ceiling";
}

// Album loudness is taken from energy, not by averaging dB. Both tracks here last 100 s, so the
// result is 10·log10 of the mean of 0.01 and 0.1. Unmeasured tracks are left out, the peak is the
// highest, and the lengths add up.
TEST(Levelling, AnAlbumIsAsLoudAsItsTracksPlayedInARow) {
  const auto track = [](double integrated, double peak, double seconds) {
    convert::Loudness loudness;
    loudness.valid = true;
    loudness.integrated = integrated;
    loudness.truePeak = peak;
    loudness.seconds = seconds;
    return loudness;
  };
  convert::Loudness unmeasured;
  const convert::Loudness album =
      convert::albumLoudness({track(-20, -6, 100), track(-10, -2, 100), unmeasured});
  ASSERT_TRUE(album.valid);
  // Energy averaged: the loud half dominates.
  EXPECT_NEAR(album.integrated, 10 * std::log10((0.01 + 0.1) / 2), 1e-9);
  EXPECT_DOUBLE_EQ(album.truePeak, -2);
  EXPECT_DOUBLE_EQ(album.seconds, 200);
  EXPECT_FALSE(album.fromTags);

  // Album figures come from tags only when every track carries them; a single untagged track makes
  // the album be measured for all.
  convert::Loudness tagged = track(-20, -6, 100);
  tagged.albumFromTags = true;
  tagged.albumIntegrated = -12;
  tagged.albumPeak = -1.5;
  const convert::Loudness fromTags = convert::albumLoudness({tagged, tagged});
  EXPECT_TRUE(fromTags.fromTags);
  EXPECT_DOUBLE_EQ(fromTags.integrated, -12);
  EXPECT_DOUBLE_EQ(fromTags.truePeak, -1.5);
  EXPECT_FALSE(convert::albumLoudness({tagged, track(-20, -6, 100)}).fromTags)
      << "one untagged track: measured figures for all";
  EXPECT_FALSE(convert::albumLoudness({unmeasured}).valid);
}

TEST(Loudness, SilenceDamageAndCancelAreSaid) {
  const testsupport::TempDir dir;
  // Pink noise at zero volume is silent: invalid with its reason, and levelling then applies no
  // gain.
  const fs::path silent = makeSource(dir.path(), "silent.flac", kPink, "volume=0");
  const convert::Loudness silence = convert::measureLoudness(silent);
  EXPECT_FALSE(silence.valid);
  EXPECT_EQ(silence.problem, "the audio is silent");
  EXPECT_DOUBLE_EQ(convert::levellingGain(silence), 0);

  EXPECT_EQ(convert::measureLoudness(dir / "missing.flac").problem, "No such file or directory");
  EXPECT_EQ(convert::measureLoudness(convertfixtures::fixture("make_fixtures.sh")).problem,
            "not an audio file");
  // Refused before any reader opens it: a fifo with no writer would hang them.
  ASSERT_EQ(mkfifo((dir / "fifo.flac").c_str(), 0600), 0);
  EXPECT_EQ(convert::measureLoudness(dir / "fifo.flac").problem, "not an audio file");

  // Only the audio frames of the damaged FLAC are garbled, and what still decodes is measured.
  testsupport::writeFile(dir / "damaged.flac", convertfixtures::damagedFlac());
  const convert::Loudness damaged = convert::measureLoudness(dir / "damaged.flac");
  EXPECT_TRUE(damaged.valid) << "what decodes is measured: " << damaged.problem;

  // Measuring reports progress too: reports never fall and end at exactly 1.0.
  std::vector<double> reports;
  convert::ConvertControl control;
  control.progress = [&](double fraction) { reports.push_back(fraction); };
  const convert::Loudness whole =
      convert::measureLoudness(convertfixtures::fixture("tone_vorbis_m48.ogg"), control);
  ASSERT_TRUE(whole.valid) << whole.problem;
  ASSERT_FALSE(reports.empty());
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_EQ(reports.back(), 1.0);

  std::atomic<bool> cancel{false};
  control.cancel = &cancel;
  // Cancel is raised at the first report, so measuring stops with an invalid result that says
  // "cancelled".
  control.progress = [&](double) { cancel = true; };
  const convert::Loudness stopped =
      convert::measureLoudness(convertfixtures::fixture("tone_pcm_s44.wav"), control);
  EXPECT_FALSE(stopped.valid);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_EQ(stopped.problem, "cancelled");
}

// A gain of exactly 0 must give an MP3 byte for byte the same as no gain, while -10 dB lowers the
// measured loudness by 10 within 0.3.
TEST(Loudness, NoGainConvertsAsBeforeAndAGainChangesTheLevel) {
  const testsupport::TempDir dir;
  const fs::path source = convertfixtures::fixture("tone_flac_s44_cover.flac");
  ASSERT_TRUE(convert::convertToMp3(source, dir / "plain.mp3", {}).ok);
  convert::ConvertOptions none;
  none.gainDb = 0;
  ASSERT_TRUE(convert::convertToMp3(source, dir / "none.mp3", none).ok);
  convert::ConvertOptions lower;
  lower.gainDb = -10;
  ASSERT_TRUE(convert::convertToMp3(source, dir / "lower.mp3", lower).ok);
  EXPECT_EQ(testsupport::readFile(dir / "none.mp3"), testsupport::readFile(dir / "plain.mp3"));

  const convert::Loudness plain = convert::measureLoudness(dir / "plain.mp3");
  const convert::Loudness lowered = convert::measureLoudness(dir / "lower.mp3");
  ASSERT_TRUE(plain.valid && lowered.valid);
  EXPECT_NEAR(lowered.integrated - plain.integrated, -10, 0.3);
}
