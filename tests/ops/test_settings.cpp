// Where the settings file is: beside a copy of the program, in the user's folder once installed.
#include "ops/settings.h"
#include "ops/workspacestate.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/modulepath.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::writeFile;

// Points XDG_CONFIG_HOME into the temporary folder before each test and puts the earlier value
// back afterwards. The user-folder path that settingsPath builds then lands under dir/config.
class SettingsPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // getenv returns null when the variable is unset, and saved_ then holds an empty string.
    saved_ = old != nullptr ? old : "";
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  }
  void TearDown() override { ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1); }

  TempDir dir;
  std::string saved_;
};

// A lib/trackdeck folder beside bin marks the layout as installed. The settings path then goes to
// dir/config/trackdeck/trackdeck.INI even though the program's own folder can be written and
// already holds a trackdeck.INI.
TEST_F(SettingsPathTest, InstalledProgramUsesTheUsersFolderEvenWhenItsOwnIsWritable) {
  writeFile(dir / "usr" / "bin" / "trackdeck", "");
  writeFile(dir / "usr" / "lib" / "trackdeck" / "trackdeck-labels.so", "");
  // A file left beside an installed program by an earlier version is not the user's.
  writeFile(dir / "usr" / "bin" / "trackdeck.INI", "");
  EXPECT_EQ(ops::settingsPath(dir / "usr" / "bin" / "trackdeck"),
            dir / "config" / "trackdeck" / "trackdeck.INI");
}

TEST_F(SettingsPathTest, CopyOutsideAnInstalledLayoutKeepsItsFileBesideIt) {
  // Neither a PLAYER folder nor a bin folder lacking a sibling lib/trackdeck counts as an
  // installed layout, so each copy keeps trackdeck.INI in its own folder.
  for (const char* folder : {"PLAYER", "bin"}) {  // a bin folder without lib/trackdeck too
    writeFile(dir / folder / "trackdeck", "");
    EXPECT_EQ(ops::settingsPath(dir / folder / "trackdeck"), dir / folder / "trackdeck.INI")
        << folder;
  }
}

TEST(ModuleCandidates, BesideTheProgramThenTheInstalledFolderOnly) {
  // Candidates come from the program's folder: first m.so beside it, then ../lib/trackdeck/m.so. A
  // bare program name with no folder yields no candidate at all.
  const std::vector<fs::path> expected = {"/opt/td/bin/m.so", "/opt/td/lib/trackdeck/m.so"};
  EXPECT_EQ(platform::moduleCandidates("/opt/td/bin/trackdeck-cli", "m.so"), expected);
  EXPECT_TRUE(platform::moduleCandidates("trackdeck-cli", "m.so").empty());
}

// Sync sources are stored per player key. Values holding '=', ';', brackets, '%' and an embedded
// newline, and keys holding ':' and ']', must all come back unchanged, while an unknown key gives
// an empty list.
TEST(SyncSources, KeptPerPlayerWhateverTheirPathsHold) {
  const testsupport::TempDir dir;
  const fs::path ini = dir.path() / "trackdeck.INI";
  ops::Settings settings;
  settings.labelFormat = "%4";
  ASSERT_TRUE(ops::saveSettings(ini, settings));
  const std::vector<std::string> odd = {"/music/a=b;c [live] 100%", "/lists/two\nlines.m3u"};
  ASSERT_TRUE(ops::saveSyncSources(ini, "uuid:12AB-34CD", odd));
  ASSERT_TRUE(ops::saveSyncSources(ini, "root:/media/x]y", {"/music"}));
  EXPECT_EQ(ops::loadSyncSources(ini, "uuid:12AB-34CD"), odd);
  EXPECT_EQ(ops::loadSyncSources(ini, "root:/media/x]y"), std::vector<std::string>{"/music"});
  EXPECT_TRUE(ops::loadSyncSources(ini, "root:/elsewhere").empty());
  // Saving again under the same key replaces that player's list rather than appending to it. The
  // labelFormat saved first must survive both saves.
  ASSERT_TRUE(ops::saveSyncSources(ini, "uuid:12AB-34CD", {"/only"}));
  EXPECT_EQ(ops::loadSyncSources(ini, "uuid:12AB-34CD"), std::vector<std::string>{"/only"});
  EXPECT_EQ(ops::loadSettings(ini).labelFormat, "%4") << "the other keys stay";
}

}  // namespace
