// The batch: many sources on every core, their names, progress, cancel, the folder's lifetime; its
// settings.
#include "ops/conversion.h"
#include "ops/workspacestate.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <thread>

#include "ops/settings.h"
#include "tests/convert/audiofixtures.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;
using convertfixtures::fixture;
using convertfixtures::kAudioFixtures;

namespace {

// Points the system's temporary folder at a test folder, to see what a batch leaves there.
class ConversionTest : public ::testing::Test {
 protected:
  // Saves the caller's TMPDIR before pointing it at tmp, so each temporary folder a batch makes
  // lands where listing(tmp) can see what is left behind; an unset variable is saved as the empty
  // string.
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    saved_ = old != nullptr ? old : "";
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
  }
  // Restores TMPDIR after each test so later tests and the rest of the process use the caller's
  // setting again; an empty saved value means there was none, so the variable is removed rather
  // than set to "".
  void TearDown() override {
    if (saved_.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", saved_.c_str(), 1);
  }

  // tmp stands in for the system's temporary folder and must end each test empty; dir holds the
  // inputs a test writes itself, apart from what the batch makes.
  testsupport::TempDir tmp;
  testsupport::TempDir dir;
  std::string saved_;
};

}  // namespace

// Seven sources in all: the five fixtures, the WAV a second time, and a text file named .ogg. Only
// the last may fail.
TEST_F(ConversionTest, ConvertsEverySourceAndKeepsFilesUntilTheFolderGoes) {
  std::vector<fs::path> sources;
  for (const auto& row : kAudioFixtures) sources.push_back(fixture(row.file));
  sources.push_back(fixture("tone_pcm_s44.wav"));  // a second source of one name
  testsupport::writeFile(dir / "notes.ogg", "not audio");
  sources.push_back(dir / "notes.ogg");

  ops::Conversion batch(sources, {});
  std::map<std::size_t, double> last;
  double overall = 0;
  std::set<std::thread::id> threads;
  // The callback checks that each file's fraction never falls, keyed by the source's index in
  // p.file, and keeps the latest overall figure; returning true lets the batch go on.
  ASSERT_TRUE(batch.run([&](const ops::ConversionProgress& p) {
    EXPECT_GE(p.fraction, last[p.file]) << p.file;
    last[p.file] = p.fraction;
    overall = p.overall;
    threads.insert(std::this_thread::get_id());
    return true;
  }));
  // However many workers convert, every progress report reaches the callback on the thread that
  // called run.
  EXPECT_EQ(threads, std::set{std::this_thread::get_id()});
  EXPECT_EQ(overall, 1.0);

  const auto& results = batch.results();
  ASSERT_EQ(results.size(), sources.size());
  // i + 1 stops short of the last source, the text file, which is checked on its own below.
  for (std::size_t i = 0; i + 1 < results.size(); ++i) {
    ASSERT_TRUE(results[i].ok()) << i << ": " << results[i].problem;
    EXPECT_EQ(last[i], 1.0) << i;
    convertfixtures::expectPlayableSecond(results[i].output, results[i].output.string());
  }
  EXPECT_EQ(results[0].output.filename(), "tone_flac_s44_cover.mp3");
  EXPECT_EQ(results[4].output.filename(), "tone_pcm_s44.mp3");
  // Results keep the order of the sources, and a second output of the same name gets " (2)" before
  // the extension instead of overwriting index 4.
  EXPECT_EQ(results[5].output.filename(), "tone_pcm_s44 (2).mp3");
  EXPECT_FALSE(results.back().ok());
  EXPECT_EQ(results.back().problem, "not an audio file");

  // takeFolder moves ownership of the output folder out of the batch: the files outlive the
  // batch's claim on them while taken lives, and the folder is removed when taken is destroyed at
  // the end of the scope.
  fs::path folder;
  {
    const ops::ConvertedFolder taken = batch.takeFolder();
    folder = taken.path();
    EXPECT_EQ(results[0].output.parent_path(), folder);
    EXPECT_TRUE(fs::exists(results[0].output)) << "the batch no longer owns the files";
  }
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(convertfixtures::listing(tmp.path()), "");
}

// A batch whose folder was never taken removes it, with its outputs, when the batch is destroyed.
TEST_F(ConversionTest, FolderGoesWithTheBatchWhenNotTaken) {
  fs::path output;
  {
    ops::Conversion batch({fixture("tone_vorbis_m48.ogg")}, {});
    ASSERT_TRUE(batch.run());
    output = batch.results()[0].output;
    EXPECT_TRUE(fs::exists(output));
  }
  EXPECT_FALSE(fs::exists(output));
  EXPECT_EQ(convertfixtures::listing(tmp.path()), "");
}

// The callback refuses on its first report, so every one of the eight results is marked
// "cancelled", including those not yet begun, and no folder is left to take or to find in tmp.
TEST_F(ConversionTest, CancelStopsEveryWorkerAndLeavesNothing) {
  std::vector<fs::path> sources(8, fixture("tone_pcm_s44.wav"));
  ops::Conversion batch(sources, {});
  EXPECT_FALSE(batch.run([](const ops::ConversionProgress&) { return false; }));
  for (const ops::ConvertedFile& file : batch.results()) {
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(file.problem, "cancelled");
  }
  EXPECT_TRUE(batch.takeFolder().empty());
  EXPECT_EQ(convertfixtures::listing(tmp.path()), "");
}

// The pid of a process that is gone now.
pid_t deadPid() {
  // The child exits at once and waitpid reaps it, so the returned pid no longer names a running
  // process.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A killed run's folder goes when the next batch starts; nothing else does.
TEST_F(ConversionTest, FoldersOfRunsThatAreGoneAreRemovedAtTheNextStart) {
  // Only a folder named trackdeck-convert-<pid>-<six characters> whose pid has no live process may
  // go: the entries below vary one part of that at a time.
  const std::string dead = std::to_string(deadPid());
  const std::string mine = std::to_string(::getpid());
  const fs::path kept = dir / "kept";
  testsupport::writeFile(kept / "a.mp3", "not ours to remove");
  struct Entry {
    std::string name;
    bool folder;  // else a link to kept
    bool stays;
  };
  const std::vector<Entry> entries = {
      {"trackdeck-convert-" + dead + "-Ab12Cd", true, false},
      {"trackdeck-convert-" + mine + "-Ab12Cd", true, true},   // this run's own
      {"trackdeck-convert-1-Ab12Cd", true, true},              // a process still there
      {"trackdeck-convert-Ab12Cd", true, true},                // no owner named
      {"trackdeck-convert-" + dead + "-Ab12Cdx", true, true},  // another pattern
      {"other-" + dead + "-Ab12Cd", true, true},
      {"trackdeck-convert-" + dead + "-Lnk123", false, true},  // a link is not followed
  };
  // Each folder holds a file, so its removal must take its contents too; the link entry points at
  // kept, whose file must survive.
  for (const Entry& e : entries) {
    if (e.folder)
      testsupport::writeFile(tmp / e.name / "partial.mp3", "x");
    else
      fs::create_directory_symlink(kept, tmp / e.name);
  }

  ops::Conversion batch({fixture("tone_vorbis_m48.ogg")}, {});
  ASSERT_TRUE(batch.run());
  // symlink_status looks at the entry itself, so a link counts as present even when its target
  // does not, and a removed link counts as gone.
  for (const Entry& e : entries)
    EXPECT_EQ(fs::exists(fs::symlink_status(tmp / e.name)), e.stays) << e.name;
  EXPECT_TRUE(fs::exists(kept / "a.mp3"));
  // rfind with position 0 is a prefix test: the batch's own folder carries this process's pid.
  EXPECT_EQ(
      batch.takeFolder().path().filename().string().rfind("trackdeck-convert-" + mine + "-", 0),
      0u);
}

// Each row writes a fresh [Convert] section with CRLF line ends and reads it back. Defaults are
// VBR, quality 2, 192 kbps, no cover, loudness off. Mode and Loudness are read regardless of case,
// and unknown words fall back to the defaults. Quality is clamped to 0..9 (12 gives 9, -3 gives
// 0). Bitrate is snapped to the nearest step (999 and 300 give 320, 100 gives 128), and a tie such
// as 144 between 128 and 160 takes the lower.
TEST(ConversionSettings, ConvertKeysAreReadWithinTheirRanges) {
  const testsupport::TempDir dir;
  const struct {
    const char* section;  // the [Convert] lines
    bool cbr;
    int quality;
    int bitrate;
    bool keepCover;
    // The default lets rows that leave loudness out expect Off.
    ops::Loudness loudness = ops::Loudness::Off;
  } rows[] = {
      {"", false, 2, 192, false},
      {"Mode=CBR\r\nBitrate=256\r\nKeepCover=1\r\n", true, 2, 256, true},
      {"Mode=cbr\r\nQuality=7\r\n", true, 7, 192, false},
      {"Mode=ABR\r\nQuality=12\r\nBitrate=999\r\n", false, 9, 320, false},
      {"Quality=-3\r\nBitrate=100\r\n", false, 0, 128, false},
      {"Bitrate=144\r\n", false, 2, 128, false},  // as near to 128 as to 160: the lower
      {"Bitrate=145\r\n", false, 2, 160, false},
      {"Bitrate=300\r\n", false, 2, 320, false},
      {"Loudness=track\r\n", false, 2, 192, false, ops::Loudness::Track},
      {"Loudness=ALBUM\r\n", false, 2, 192, false, ops::Loudness::Album},
      {"Loudness=loud\r\n", false, 2, 192, false, ops::Loudness::Off},
  };
  for (const auto& row : rows) {
    testsupport::writeFile(dir / "t.INI", std::string("[Convert]\r\n") + row.section);
    const ops::Settings s = ops::loadSettings(dir / "t.INI");
    const ops::ConvertSettings options = s.convertSettings();
    EXPECT_EQ(options.cbr, row.cbr) << row.section;
    EXPECT_EQ(options.quality, row.quality) << row.section;
    EXPECT_EQ(options.bitrate, row.bitrate) << row.section;
    EXPECT_EQ(options.keepCover, row.keepCover) << row.section;
    EXPECT_EQ(options.loudness, row.loudness) << row.section;
  }

  // Every convert key survives a save and a fresh load, each set away from its default so a value
  // that was not written would show.
  ops::Settings s;
  s.convertCbr = true;
  s.convertBitrate = 224;
  s.convertQuality = 5;
  s.convertKeepCover = true;
  s.convertLoudness = ops::Loudness::Album;
  ASSERT_TRUE(ops::saveSettings(dir / "saved.INI", s));
  const ops::Settings back = ops::loadSettings(dir / "saved.INI");
  EXPECT_TRUE(back.convertCbr);
  EXPECT_EQ(back.convertBitrate, 224);
  EXPECT_EQ(back.convertQuality, 5);
  EXPECT_TRUE(back.convertKeepCover);
  EXPECT_EQ(back.convertLoudness, ops::Loudness::Album);
}
