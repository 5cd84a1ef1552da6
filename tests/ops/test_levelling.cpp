// Levelling as tracks are written: converted sources reach -18 LUFS, MP3s are
// levelled losslessly, albums keep one gain, and Off writes what it always did.
#include "ops/levelling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "device/subitems.h"
#include "ops/trackops.h"
#include "ops/workspacestate.h"
#include "tests/playlists/playerdrive.h"
#include "tests/support/loudnessref.h"
#include "tests/support/opssettings.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using loudnessref::ffmpegLoudness;
using loudnessref::kPink;
using loudnessref::makeSource;
using playlisttest::PlayerDrive;

// ffmpeg encoder arguments that make a source a 128 kbit/s MP3; tagged() extends them with album
// metadata.
const std::vector<std::string> kMp3 = {"-c:a", "libmp3lame", "-b:a", "128k"};

ops::WriteSettings levelled(ops::Loudness loudness) {
  ops::WriteSettings settings;
  settings.convert.loudness = loudness;
  return settings;
}

// The sources added and written; the workspace as the write left it.
ops::Workspace write(const PlayerDrive& d, const std::vector<fs::path>& sources,
                     ops::Loudness loudness) {
  // A drive without a track index gets an empty one so the workspace loads; an index already there
  // is kept.
  if (!d.has("H2.PL")) d.put("H2.PL", "0\n");
  ops::Workspace ws = ops::loadWorkspace(d.drive());
  std::vector<std::string> paths;
  for (const fs::path& source : sources) paths.push_back(source.string());
  // Every source must be added and written with no message, so the workspace returned holds
  // exactly these tracks in this order.
  EXPECT_EQ(ops::addFiles(ws, paths).added, static_cast<int>(sources.size()));
  const ops::TrackWriteReport report = ops::writeTracks(ws, levelled(loudness));
  EXPECT_EQ(report.message(), "");
  EXPECT_EQ(report.written, static_cast<int>(sources.size()));
  return ws;
}

// A row as levelsFor takes it before writing: the caption is the source path, which is also the
// key of the gainDb it returns, and the status marks it pending.
tracks::TrackRow pendingRow(const fs::path& source, const std::string& album = {}) {
  tracks::TrackRow row;
  row.caption = source.string();
  row.sub[device::kStatus] = device::kPendingMarker;
  row.sub[device::kAlbum] = album;
  return row;
}

fs::path trackFile(const PlayerDrive& d, const ops::Workspace& ws, std::size_t i) {
  // After writing, a track's caption is its file name under MUSIC, and ws.levelled is keyed by
  // that same caption.
  return d.root() / "MUSIC" / ws.tracks.at(i).caption;
}

TEST(Levelling, ConvertedSourcesReachTheTargetWithoutClipping) {
  PlayerDrive d;
  const testsupport::TempDir dir;
  const std::vector<fs::path> sources = {
      makeSource(dir.path(), "quiet.flac", kPink, "volume=-20dB"),
      makeSource(dir.path(), "loud.wav", kPink, "volume=8dB,alimiter=limit=0.9")};
  const ops::Workspace ws = write(d, sources, ops::Loudness::Track);
  const ops::Rows rows = ops::listRows(ws, ops::List::Tracks);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const loudnessref::Reference after = ffmpegLoudness(trackFile(d, ws, i));
    EXPECT_NEAR(after.integrated, -18.0, 0.5) << sources[i];
    EXPECT_LE(after.truePeak, -1.0) << sources[i];
    EXPECT_FALSE(rows[i].gain.empty()) << "the gain it carries is shown";
  }
  EXPECT_EQ(rows[0].gain.front(), '+');
  EXPECT_EQ(rows[1].gain.front(), '-');
  // A workspace read afresh from the drive carries the same gains, within 0.01 dB.
  const std::map<std::string, double> kept = ops::loadWorkspace(d.drive()).levelled;
  ASSERT_EQ(kept.size(), ws.levelled.size()) << "kept in the memory";
  for (const auto& [name, gain] : ws.levelled) EXPECT_NEAR(kept.at(name), gain, 0.01) << name;
}

// The copy moves by whole steps and nothing else; the source is untouched, it
// is measured once, and the levelled copy is still the same recording.
TEST(Levelling, AnMp3IsLevelledLosslesslyAndMeasuredOnce) {
  PlayerDrive d;
  const testsupport::TempDir dir;
  const fs::path mp3 = makeSource(dir.path(), "loud.mp3", kPink, "volume=6dB", "stereo", kMp3);
  const std::string before = testsupport::readFile(mp3);
  ops::Workspace ws = write(d, {mp3}, ops::Loudness::Track);
  const std::string written = testsupport::readFile(trackFile(d, ws, 0));
  EXPECT_EQ(testsupport::readFile(mp3), before);
  ASSERT_EQ(written.size(), before.size());
  EXPECT_NE(written, before);
  // A source made louder gets a negative gain that is a whole multiple of 1.5 dB, and the measured
  // change between copy and source agrees with it to 0.2 dB.
  const double gain = ws.levelled.at(ws.tracks[0].caption);
  EXPECT_LT(gain, 0);
  EXPECT_DOUBLE_EQ(std::fmod(gain, 1.5), 0.0) << gain;
  const double moved =
      ffmpegLoudness(trackFile(d, ws, 0)).integrated - ffmpegLoudness(mp3).integrated;
  EXPECT_NEAR(moved, gain, 0.2);

  int measured = 0;
  // Given a counting callback, zero calls means the figure came from what the first write
  // remembered rather than a new measurement.
  const ops::Levels again =
      ops::levelsFor({pendingRow(mp3)}, ops::Loudness::Track, [&measured](const ops::ConvertStep&) {
        ++measured;
        return true;
      });
  EXPECT_EQ(measured, 0) << "the memory knows it";
  // The remembered gain rounded down to a 1.5 dB step is the one written: a raw -4.2 dB gives
  // floor(-2.8) = -3 steps, so -4.5 dB.
  EXPECT_DOUBLE_EQ(std::floor(again.gainDb.at(mp3.string()) / 1.5) * 1.5, gain);
  const ops::AddReport added = ops::addFiles(ws, {mp3.string()});
  // addFiles still recognises the source as the written track although their bytes differ.
  EXPECT_EQ(added.alreadyThere, 1) << "the levelled copy is that recording";
}

TEST(Levelling, AnAlbumTakesOneGainATrackItsOwn) {
  const testsupport::TempDir dir;
  const auto tagged = [](const char* album) {
    std::vector<std::string> args = kMp3;
    args.insert(args.end(), {"-metadata", std::string("album=") + album});
    return args;
  };
  // Both tracks carry album "One" and are 12 dB apart: Album mode gives them one gain, Track mode
  // gains about 12 dB apart, and Off no gains at all.
  const fs::path quiet =
      makeSource(dir.path(), "1.mp3", kPink, "volume=-12dB", "stereo", tagged("One"));
  const fs::path loud =
      makeSource(dir.path(), "2.mp3", kPink, "volume=0dB", "stereo", tagged("One"));
  const tracks::Rows rows = {pendingRow(quiet, "One"), pendingRow(loud, "One")};
  const ops::Levels album = ops::levelsFor(rows, ops::Loudness::Album);
  const ops::Levels track = ops::levelsFor(rows, ops::Loudness::Track);
  EXPECT_DOUBLE_EQ(album.gainDb.at(quiet.string()), album.gainDb.at(loud.string()));
  EXPECT_NEAR(track.gainDb.at(quiet.string()) - track.gainDb.at(loud.string()), 12.0, 0.5);
  EXPECT_TRUE(ops::levelsFor(rows, ops::Loudness::Off).gainDb.empty());
}

// Off, and a source whose gain tags say it is at the target already: the
// track is the source, byte for byte, and carries no gain.
TEST(Levelling, OffOrAtTheTargetWritesTheSourceAsItIs) {
  const testsupport::TempDir dir;
  std::vector<std::string> tags = kMp3;
  tags.insert(tags.end(), {"-metadata", "REPLAYGAIN_TRACK_GAIN=+0.00 dB", "-metadata",
                           "REPLAYGAIN_TRACK_PEAK=0.5"});
  // Audio of its own: a figure the memory holds for the audio comes before tags.
  const fs::path atTarget = makeSource(dir.path(), "at.mp3", kPink, "volume=5dB", "stereo", tags);
  const fs::path loud = makeSource(dir.path(), "loud.mp3", kPink, "volume=6dB", "stereo", kMp3);
  struct Case {
    fs::path source;
    ops::Loudness loudness;
  } cases[] = {{loud, ops::Loudness::Off}, {atTarget, ops::Loudness::Track}};
  for (const Case& c : cases) {
    PlayerDrive d;
    const ops::Workspace ws = write(d, {c.source}, c.loudness);
    EXPECT_EQ(testsupport::readFile(trackFile(d, ws, 0)), testsupport::readFile(c.source))
        << c.source;
    EXPECT_TRUE(ops::listRows(ws, ops::List::Tracks)[0].gain.empty()) << c.source;
  }
}

}  // namespace
