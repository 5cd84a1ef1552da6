// Files of other formats through add and write: the rows to be converted,
// what the gauge counts for them, and a write that converts first.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/mp3estimate.h"
#include "device/labelfile.h"
#include "ops/trackops.h"
#include "ops/workspacestate.h"
#include "ops/writesession.h"
#include "platform/codepage.h"
#include "platform/diskspace.h"
#include "platform/drivetable.h"
#include "tests/convert/audiofixtures.h"
#include "tests/metadata/mp3bytes.h"
#include "tests/playlists/playerdrive.h"
#include "tests/support/opssettings.h"
#include "tests/support/scopedenv.h"
#include "tests/support/scopedtmpdir.h"
#include "tests/support/tempdir.h"
#include "tracks/capacity.h"

namespace {

namespace fs = std::filesystem;

using playlisttest::PlayerDrive;

using testsupport::ScopedTmpdir;

// A player with one stored track, and the audio fixtures copied to the PC.
struct Player {
  // Members are built in order: the drive first, then the temporary and data folders, which both
  // sit under its outside path.
  PlayerDrive d;
  // The write puts its converted files here, and tests check the folder is empty once the write
  // has finished.
  ScopedTmpdir tmp{d.outside() / "tmp"};
  // A sync memory of its own: another test's conversions must not decide this one's recordings.
  testsupport::ScopedEnv memory{"XDG_DATA_HOME", (d.outside() / "data").string()};
  // The drive starts with one stored track and a playlist listing it, count first, so every added
  // row lands at index 1 or later.
  Player() {
    d.put("MUSIC/TRACK001.MP3", mp3bytes::id3v1("stored") + mp3bytes::frames(3));
    d.put("H2.PL", "1\nTRACK001.MP3\n");
  }
  // Copies the fixture beside the drive on the first call; a later call with the same name reuses
  // the copy already there.
  [[nodiscard]] std::string pc(const char* fixture) const {
    const fs::path path = d.outside() / fixture;
    if (!fs::exists(path)) fs::copy_file(convertfixtures::fixture(fixture), path);
    return path.string();
  }
  [[nodiscard]] ops::Workspace load() const { return ops::loadWorkspace(d.drive(), {false, {}}); }
  // Every entry below the drive's root, as a write would change it.
  [[nodiscard]] std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(d.root()))
      names.push_back(entry.path().string());
    return names;
  }
};

TEST(ConvertAdd, RowsToBeConvertedCarryTagsLengthAndTheEstimate) {
  struct Case {
    const char* what;
    bool unicode;
  };
  // The same two sources are added once with Unicode tags and once with classic tags, both
  // converted to CBR at 320 kbit/s.
  for (const Case c : {Case{"Unicode tags", true}, Case{"classic tags", false}}) {
    SCOPED_TRACE(c.what);
    Player p;
    ops::Workspace ws = p.load();
    ops::AddOptions options;
    options.tags.unicode = c.unicode;
    options.convert.cbr = true;
    options.convert.bitrate = 320;
    const std::string flac = p.pc("tone_flac_s44_cover.flac");
    const std::string opus = p.pc("tone_opus_s48.opus");
    const ops::AddReport report = ops::addFiles(ws, {flac, opus}, options);
    ASSERT_EQ(report.added, 2) << report.message();
    ASSERT_EQ(ws.tracks.size(), 3U);

    const std::int64_t estimate =
        convert::estimateMp3Bytes(1.0, ops::toConvertOptions(options.convert));
    std::int64_t estimates = 0;
    // Rows 1 and 2 hold the FLAC and the Opus in the order they were passed, which are fixtures 0
    // and 2.
    for (std::size_t i = 1; i < 3; ++i) {
      const tracks::TrackRow& row = ws.tracks[i];
      const convertfixtures::AudioFixture& fixture =
          convertfixtures::kAudioFixtures[i == 1 ? 0 : 2];
      EXPECT_TRUE(row.pending() && row.convert) << fixture.file;
      // The classic title is always the CP932 form. The Unicode copy is filled only when
      // options.tags.unicode is set, and otherwise the shown comment is what survives a round trip
      // through CP932.
      EXPECT_EQ(row.sub[device::kTitle], platform::utf8ToCp932(fixture.title)) << fixture.file;
      EXPECT_EQ(row.sub.unicode[device::kTitle], c.unicode ? fixture.title : "") << fixture.file;
      EXPECT_EQ(device::shownText(row.sub, device::kComment),
                c.unicode ? fixture.comment
                          : platform::cp932ToUtf8(platform::utf8ToCp932(fixture.comment)))
          << fixture.file;
      EXPECT_EQ(row.sub[device::kTrackNumber], std::to_string(fixture.track)) << fixture.file;
      EXPECT_EQ(row.sub[device::kYear], fixture.year) << fixture.file;
      EXPECT_EQ(row.sub[device::kDuration], "1") << fixture.file;
      // Every fixture lasts one second, so the size shown must be within 5% of the estimate for
      // one second at these options.
      EXPECT_NEAR(static_cast<double>(std::stoll(row.sub[device::kFileSize])),
                  static_cast<double>(estimate), 0.05 * static_cast<double>(estimate))
          << fixture.file;
      estimates += std::stoll(row.sub[device::kFileSize]);
    }
    // The gauge counts the MP3s to be written, not the sources.
    const platform::DiskSpace space{std::int64_t{1} << 30, std::int64_t{1} << 29};
    // The gauge's total is 2^29 plus the two estimates; nothing is added for the FLAC or Opus
    // source files.
    EXPECT_EQ(tracks::computeCapacity(space, ws.tracks).total, (std::int64_t{1} << 29) + estimates);
  }
}

TEST(ConvertAdd, AddFolderTakesTheFormatsThatAreConverted) {
  const testsupport::TempDir tmp;
  // Each file only holds "x", so the choice rests on the extension alone. Case does not matter, so
  // b.FLAC is kept, .txt and .jpg are left out, and the names come back in order.
  for (const char* name : {"a.mp3", "b.FLAC", "c.ogg", "d.m4a", "e.wv", "f.txt", "g.jpg"})
    testsupport::writeFile(tmp.path() / name, "x");
  std::vector<std::string> names;
  for (const std::string& path : ops::audioFilesOf(tmp.path()))
    names.push_back(fs::path(path).filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"a.mp3", "b.FLAC", "c.ogg", "d.m4a", "e.wv"}));
}

TEST(ConvertAdd, WhatTheConverterCannotDecodeIsRefusedWithItsReason) {
  Player p;
  ops::Workspace ws = p.load();
  // The .flac name does not get the file in: the content decides, and each refused file carries
  // its own reason.
  const fs::path text = p.d.outside() / "notes.flac";
  testsupport::writeFile(text, "plain text, whatever its name says\n");
  const ops::AddReport report = ops::addFiles(ws, {text.string()});
  EXPECT_EQ(report.added, 0);
  ASSERT_EQ(report.refused.size(), 1U);
  EXPECT_EQ(report.refused[0].reason, "not an audio file");
}

TEST(ConvertAdd, AWriteConvertsFirstAndAFailedFileLetsTheOthersGo) {
  Player p;
  ops::Workspace ws = p.load();
  // Both files exist when they are added. Removing gone.wav before the write is what makes its
  // conversion fail.
  const std::string gone = p.d.outside() / "gone.wav";
  fs::copy_file(convertfixtures::fixture("tone_pcm_s44.wav"), gone);
  const std::string ogg = p.pc("tone_vorbis_m48.ogg");
  ASSERT_EQ(ops::addFiles(ws, {gone, ogg}).added, 2);
  fs::remove(gone);  // the user moved it away before the write

  std::vector<int> files;
  // Every step reports a count of 2, so the gone file is still counted, and returning true lets
  // the conversion continue.
  const ops::TrackWriteReport report =
      ops::writeTracks(ws, testsupport::withConverting([&files](const ops::ConvertStep& step) {
                         EXPECT_EQ(step.count, 2);
                         files.push_back(step.file);
                         return true;
                       }));
  EXPECT_FALSE(files.empty()) << "the conversion reports its progress";
  EXPECT_EQ(report.written, 1);
  ASSERT_EQ(report.refused.size(), 1U);
  EXPECT_EQ(report.refused[0].path, gone);
  // The reason starts with "it could not be converted (", and the converter's own detail follows
  // it.
  EXPECT_EQ(report.refused[0].reason.rfind("it could not be converted (", 0), 0U)
      << report.refused[0].reason;
  // Only the Ogg is written: the playlist count rises to 2 and the new entry is TRACK002.MP3, with
  // its label under INFO.
  EXPECT_EQ(p.d.get("H2.PL"), "2\nTRACK001.MP3\nTRACK002.MP3\n");
  convertfixtures::expectPlayableSecond(p.d.root() / "MUSIC" / "TRACK002.MP3", ogg);
  EXPECT_TRUE(fs::exists(p.d.root() / "INFO" / "TRACK002.MP3"));
  // The written row is the MP3 on the drive; the failed one waits as it was.
  EXPECT_EQ(ws.tracks[2].caption, "TRACK002.MP3");
  // The written row is no longer marked for conversion but keeps the source's Unicode title.
  EXPECT_FALSE(ws.tracks[2].convert);
  EXPECT_EQ(ws.tracks[2].sub.unicode[device::kTitle], convertfixtures::kAudioFixtures[1].title);
  EXPECT_TRUE(ws.tracks[1].pending() && ws.tracks[1].convert);
  EXPECT_EQ(ws.tracks[1].caption, gone);
  EXPECT_TRUE(p.tmp.empty()) << "the converted files are removed";
}

TEST(ConvertAdd, AFileConvertedBeforeIsKnownAgainThroughTheMemory) {
  Player p;
  const testsupport::TempDir data;
  const testsupport::ScopedEnv memory("XDG_DATA_HOME", data.path().string());
  const std::string flac = p.pc("tone_flac_s44_cover.flac");
  {
    // The scope ends the first workspace before the memory file is checked.
    ops::Workspace ws = p.load();
    ASSERT_EQ(ops::addFiles(ws, {flac}).added, 1);
    ASSERT_EQ(ops::writeTracks(ws, {}).message(), "");  // TRACK002
  }
  EXPECT_TRUE(fs::exists(data / "trackdeck" / "sync.sqlite"));

  // Another run, the same audio under another name.
  const fs::path copy = p.d.outside() / "copy" / "again.flac";
  fs::create_directories(copy.parent_path());
  fs::copy_file(flac, copy);
  ops::Workspace again = p.load();
  // The copy has another name but the same audio, so it is recognised and left out, with a message
  // naming the stored track.
  const ops::AddReport report = ops::addFiles(again, {copy.string()});
  EXPECT_EQ(report.added, 0);
  EXPECT_EQ(report.leftOut(),
            std::vector<std::string>{"left out, already on the player as TRACK002.MP3: " +
                                     copy.string()});

  // Without the memory the stored MP3 cannot be told from the FLAC's tags.
  const testsupport::ScopedEnv forgotten("XDG_DATA_HOME", (data / "elsewhere").string());
  ops::Workspace fresh = p.load();
  EXPECT_EQ(ops::addFiles(fresh, {copy.string()}).added, 1);
  // Looking up against an empty memory does not create the folder.
  EXPECT_FALSE(fs::exists(data / "elsewhere")) << "a lookup makes no memory";
}

TEST(ConvertAdd, ACancelDuringTheConversionWritesNothingAndLeavesNoFile) {
  Player p;
  ops::Workspace ws = p.load();
  const std::string flac = p.pc("tone_flac_s44_cover.flac");
  ASSERT_EQ(ops::addFiles(ws, {flac, p.pc("tone_pcm_s44.wav")}).added, 2);
  const std::vector<std::string> before = p.entries();

  const ops::TrackWriteReport report = ops::writeTracks(
      ws, testsupport::withConverting([](const ops::ConvertStep&) { return false; }));
  EXPECT_TRUE(report.cancelled);
  EXPECT_EQ(report.written, 0);
  EXPECT_EQ(p.entries(), before) << "nothing on the player";
  EXPECT_EQ(p.d.get("H2.PL"), "1\nTRACK001.MP3\n");
  EXPECT_TRUE(p.tmp.empty()) << "no temporary file on the host";
  EXPECT_EQ(ws.tracks[1].caption, flac);
  EXPECT_TRUE(ws.tracks[1].pending() && ws.tracks[1].convert);
}

TEST(ConvertAdd, ADriveTheWriteRefusesIsToldBeforeAnyConverting) {
  PlayerDrive d;  // a folder without a player's layout
  const ScopedTmpdir tmp(d.outside() / "tmp");
  ops::Workspace ws = ops::loadWorkspace(d.drive());
  const fs::path wav = d.outside() / "tone.wav";
  fs::copy_file(convertfixtures::fixture("tone_pcm_s44.wav"), wav);
  ASSERT_EQ(ops::addFiles(ws, {wav.string()}).added, 1);
  int reports = 0;
  const ops::TrackWriteReport report =
      ops::writeTracks(ws, testsupport::withConverting([&reports](const ops::ConvertStep&) {
                         ++reports;
                         return true;
                       }));
  // The missing layout is reported before any conversion step, so the callback never runs and the
  // root stays empty.
  EXPECT_EQ(report.error, ops::kNoLayout);
  EXPECT_EQ(reports, 0);
  EXPECT_TRUE(fs::is_empty(d.root()));
}

// Every audio fixture added and written with the default settings, so the
// pending rows' estimates and the tracks written can be compared.
struct WrittenFixtures {
  Player p;
  ops::Workspace ws = p.load();
  std::vector<std::int64_t> estimates;  // per fixture, as the pending row showed it
  ops::TrackWriteReport report;

  WrittenFixtures() {
    std::vector<std::string> sources;
    for (const convertfixtures::AudioFixture& f : convertfixtures::kAudioFixtures)
      sources.push_back(p.pc(f.file));
    const ops::AddReport added = ops::addFiles(ws, sources);
    EXPECT_EQ(added.added, static_cast<int>(sources.size())) << added.message();
    // Estimates are read before writeTracks, because once a row is written it shows the MP3 on the
    // drive.
    for (std::size_t i = 1; i < ws.tracks.size(); ++i)
      estimates.push_back(std::stoll(ws.tracks[i].sub[device::kFileSize]));
    report = ops::writeTracks(ws, {});
    EXPECT_EQ(report.written, static_cast<int>(sources.size())) << report.message();
  }
  // The row index is fixture + 1 because row 0 is the stored track.
  [[nodiscard]] fs::path music(std::size_t fixture) const {
    return p.d.root() / "MUSIC" / ws.tracks[fixture + 1].caption;
  }
};

TEST(ConvertAdd, AConvertedTracksLabelCarriesTheFiguresOfTheMp3Written) {
  const WrittenFixtures w;
  for (std::size_t i = 0; i < std::size(convertfixtures::kAudioFixtures); ++i) {
    const char* file = convertfixtures::kAudioFixtures[i].file;
    // The row shows the MP3 on the drive; its label must say the same.
    const device::SubItems& written = w.ws.tracks[i + 1].sub;
    const device::LabelRecord label =
        device::decodeLabelRecord(w.p.d.get("INFO/" + w.ws.tracks[i + 1].caption));
    const auto size = static_cast<std::uint32_t>(fs::file_size(w.music(i)));
    EXPECT_EQ(written[device::kFileSize], std::to_string(size)) << file;
    // The label stores bit/s where the row shows kbit/s. Every fixture is written at 44100 Hz.
    // bytesPerSecond keeps only the low 16 bits of size / duration.
    EXPECT_EQ(label.bitRate, std::stoul(written[device::kBitRate]) * 1000U) << file;
    EXPECT_EQ(label.duration, std::stoul(written[device::kDuration])) << file;
    EXPECT_EQ(label.sampleRate, 44100U) << file;
    EXPECT_EQ(label.bytesPerSecond, (size / label.duration) & 0xFFFF) << file;
  }
}

TEST(ConvertAdd, ThePendingRowsEstimateIsNearTheMp3Written) {
  const WrittenFixtures w;
  for (std::size_t i = 0; i < std::size(convertfixtures::kAudioFixtures); ++i) {
    const auto written = static_cast<double>(fs::file_size(w.music(i)));
    // Each estimate must be within 25% of the size of the MP3 actually written.
    EXPECT_NEAR(static_cast<double>(w.estimates[i]), written, 0.25 * written)
        << convertfixtures::kAudioFixtures[i].file;
  }
}

TEST(ConvertAdd, AFileConvertedWithDamageSkippedIsWrittenWithAWarningNamingIt) {
  Player p;
  ops::Workspace ws = p.load();
  const fs::path damaged = p.d.outside() / "damaged.flac";
  testsupport::writeFile(damaged, convertfixtures::damagedFlac());
  ASSERT_EQ(ops::addFiles(ws, {damaged.string()}).added, 1);
  const ops::TrackWriteReport report = ops::writeTracks(ws, {});
  EXPECT_EQ(report.written, 1) << report.message();
  ASSERT_EQ(report.warnings.size(), 1U);
  // The damaged FLAC is still written, and the single warning begins with its path.
  EXPECT_EQ(report.warnings[0].rfind(damaged.string() + ": damaged audio data was skipped", 0), 0U)
      << report.warnings[0];
}

}  // namespace
