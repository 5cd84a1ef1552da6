// The practice player: made in an empty folder as the write path makes any
// drive, reused as it is, and made afresh only where a practice player is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ops/drivecheck.h"
#include "ops/drivelist.h"
#include "ops/practiceplayer.h"
#include "ops/workspace.h"
#include "tests/support/guiapp.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

using testsupport::readFile;
using testsupport::writeFile;

struct Practice {
  testsupport::TempDir tmp;
  // The sync memory and the drive table of the test's own.
  testsupport::ScopedEnv data{"XDG_DATA_HOME", (tmp / "data").string()};
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (tmp / "config").string()};
  [[nodiscard]] fs::path folder() const { return tmp / "practice"; }
  [[nodiscard]] ops::PracticeReport prepare(ops::Practice how) const {
    return ops::preparePracticePlayer(folder(), how, {});
  }
  // Pairs letter 'p' with the folder, for checkDrive and reloadWorkspace.
  [[nodiscard]] ops::DriveRef drive() const { return {'p', folder()}; }
};

// Every file below the folder with its bytes: what a run that reuses must leave as it was.
std::vector<std::pair<std::string, std::string>> contents(const fs::path& folder) {
  // Paths relative to the folder, sorted, so two snapshots compare equal whatever order the walk
  // gives.
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files.emplace_back(entry.path().lexically_relative(folder).string(), readFile(entry.path()));
  std::sort(files.begin(), files.end());
  return files;
}

const ops::Row* rowTitled(const ops::Rows& rows, const std::string& title) {
  // Returns a pointer into rows, or nullptr when no title matches; it stays valid only as long as
  // rows does.
  const auto found = std::find_if(rows.begin(), rows.end(), [&](const ops::Row& row) {
    return row.texts[ops::kTitle] == title;
  });
  return found == rows.end() ? nullptr : &*found;
}

TEST(PracticePlayer, AnEmptyFolderBecomesAConsistentPlayerWithTracksInThreeScriptsAndTwoPlaylists) {
  Practice p;
  const ops::PracticeReport report = p.prepare(ops::Practice::MakeOrReuse);
  ASSERT_TRUE(report.ok()) << report.error;
  EXPECT_TRUE(report.made);
  EXPECT_EQ(report.tracks, 12);
  EXPECT_EQ(report.playlists, (std::vector<std::string>{"お気に入り", "Дорога домой"}));
  EXPECT_TRUE(ops::isPracticePlayer(p.folder()));

  // A look-only check must find the made folder consistent; on failure the first finding's detail,
  // or the error when there is none, is shown.
  const ops::CheckReport check = ops::checkDrive(p.drive(), ops::CheckMode::Look);
  EXPECT_TRUE(check.consistent()) << (check.findings.empty() ? check.error
                                                             : check.findings.front().detail);

  const ops::WorkspacePtr ws = ops::emptyWorkspace();
  ops::reloadWorkspace(*ws, p.drive());
  const ops::Rows rows = ops::listRows(*ws, ops::List::Tracks);
  ASSERT_EQ(rows.size(), 12U);
  struct Tagged {
    const char* title;
    const char* artist;
    const char* album;
  };
  // Four of the twelve tracks, two in accented Latin letters, one in Japanese and one in Cyrillic,
  // with their tags as the track list shows them.
  for (const Tagged t : {Tagged{"Café Crème", "Chloé Lefèvre", "Études Légères"},
                         Tagged{"Straße nach Köln", "Chloé Lefèvre", "Études Légères"},
                         Tagged{"さくら色の風", "山田花子", "夏のスケッチ"},
                         Tagged{"Весна идёт", "Ольга Петрова", "Зимние мелодии"}}) {
    SCOPED_TRACE(t.title);
    const ops::Row* row = rowTitled(rows, t.title);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->texts[ops::kArtist], t.artist);
    EXPECT_EQ(row->texts[ops::kAlbum], t.album);
    // Each one a short MP3 made by the converter: a few seconds, not minutes.
    EXPECT_FALSE(row->texts[ops::kDuration].empty());
    // Under 200,000 bytes, far below a full-length track.
    EXPECT_LT(std::stoll(row->texts[ops::kFileSize]), 200'000);
  }

  // The modern one: an ID3v2.4 tag in UTF-8 (encoding 3) and no ID3v1 tag beside it.
  const std::string modern =
      readFile(p.folder() / "MUSIC" / rowTitled(rows, "Café Crème")->caption);
  EXPECT_EQ(modern.substr(0, 4), std::string("ID3\x04", 4));
  const std::string title = "Café Crème";
  // The ID3v2.4 frame header after "TIT2": a four-byte size counting the 12 UTF-8 bytes of the
  // title plus the encoding byte, so 13, then two flag bytes and encoding 3.
  const std::string frameHead = {0, 0, 0, static_cast<char>(title.size() + 1), 0, 0, 3};
  EXPECT_NE(modern.find("TIT2" + frameHead + title), std::string::npos);
  // An ID3v1 tag would be the last 128 bytes, starting with "TAG".
  EXPECT_NE(modern.substr(modern.size() - 128, 3), "TAG");
  // A converted one keeps the converter's own tags (ID3v2.3).
  const std::string converted = readFile(p.folder() / "MUSIC" / rowTitled(rows, "花火")->caption);
  EXPECT_EQ(converted.substr(0, 4), std::string("ID3\x03", 4));

  const std::vector<ops::PlaylistInfo> lists = ops::playlistsOf(*ws);
  ASSERT_EQ(lists.size(), 2U);
  EXPECT_EQ(lists[0].entries.size(), 5U);
  EXPECT_EQ(lists[1].entries.size(), 4U);
  EXPECT_EQ(lists[0].entries[0], rowTitled(rows, "Café Crème")->caption);
  // The first playlist opens with the "Café Crème" track, whose INFO file is 1024 bytes.
  EXPECT_EQ(fs::file_size(p.folder() / "INFO" / lists[0].entries[0]), 1024U);
}

TEST(PracticePlayer, ASecondRunReusesItAndAfreshMakesItAgainKeepingWhatIsNotItsOwn) {
  Practice p;
  ASSERT_TRUE(p.prepare(ops::Practice::MakeOrReuse).ok());
  // The second run must leave every byte as the first left it.
  const auto before = contents(p.folder());

  const ops::PracticeReport again = p.prepare(ops::Practice::MakeOrReuse);
  ASSERT_TRUE(again.ok()) << again.error;
  EXPECT_FALSE(again.made);
  EXPECT_EQ(again.tracks, 12);
  EXPECT_EQ(again.playlists.size(), 2U);
  EXPECT_EQ(contents(p.folder()), before);

  // The user's own file beside the layout, and a track the user removed by hand.
  writeFile(p.folder() / "notes.txt", "mine");
  // Afresh makes the layout again: the removed track is back, the user's notes.txt is untouched,
  // and the result checks consistent.
  fs::remove(p.folder() / "MUSIC" / "TRACK003.MP3");
  const ops::PracticeReport afresh = p.prepare(ops::Practice::Afresh);
  ASSERT_TRUE(afresh.ok()) << afresh.error;
  EXPECT_TRUE(afresh.made);
  EXPECT_EQ(afresh.tracks, 12);
  EXPECT_EQ(readFile(p.folder() / "notes.txt"), "mine");
  EXPECT_TRUE(fs::exists(p.folder() / "MUSIC" / "TRACK003.MP3"));
  EXPECT_TRUE(ops::checkDrive(p.drive(), ops::CheckMode::Look).consistent());
}

TEST(PracticePlayer, AFolderThatIsNoPracticePlayerIsNeverUsedNorCleared) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> files;
  };
  const Case cases[] = {
      {"a real player", {{"H2.PL", "1\r\nTRACK001.MP3\r\n"}, {"MUSIC/TRACK001.MP3", "audio"}}},
      {"a folder of the user's", {{"letter.txt", "dear"}}},
      // A marker that is a link names no practice player: the link's target is not ours.
      {"a linked marker", {{"MUSIC/x", "x"}}},
  };
  for (const Case& c : cases) {
    // Every case is tried in both modes, each on a fresh Practice, and must leave the folder's
    // files as they were.
    for (const ops::Practice how : {ops::Practice::MakeOrReuse, ops::Practice::Afresh}) {
      SCOPED_TRACE(c.what);
      Practice p;
      for (const auto& [name, bytes] : c.files) writeFile(p.folder() / name, bytes);
      // Only this case adds the marker, as a link to a file outside the folder that holds
      // "ready\n".
      if (std::string(c.what) == "a linked marker") {
        writeFile(p.tmp / "elsewhere", "ready\n");
        fs::create_symlink(p.tmp / "elsewhere", p.folder() / ".trackdeck-practice");
      }
      const auto before = contents(p.folder());
      const ops::PracticeReport report = p.prepare(how);
      EXPECT_FALSE(report.ok());
      EXPECT_NE(report.error.find("not a practice player"), std::string::npos) << report.error;
      EXPECT_EQ(contents(p.folder()), before);
      EXPECT_FALSE(ops::isPracticePlayer(p.folder()));
    }
  }
}

TEST(PracticePlayer, OneLeftHalfMadeIsMadeAgainNotReused) {
  Practice p;
  // The marker reads "making" rather than the "ready" of the linked case, beside a one-track index
  // and a track cut short; the run must build the player again and report it made.
  writeFile(p.folder() / ".trackdeck-practice", "making\n");
  writeFile(p.folder() / "H2.PL", "1\r\nTRACK001.MP3\r\n");
  writeFile(p.folder() / "MUSIC" / "TRACK001.MP3", "cut short");
  const ops::PracticeReport report = p.prepare(ops::Practice::MakeOrReuse);
  ASSERT_TRUE(report.ok()) << report.error;
  EXPECT_TRUE(report.made);
  EXPECT_EQ(report.tracks, 12);
  EXPECT_TRUE(ops::checkDrive(p.drive(), ops::CheckMode::Look).consistent());
}

TEST(PracticePlayer, AFolderGetsALetterOnceAndTheDriveBoxNamesThePracticePlayer) {
  Practice p;
  ASSERT_TRUE(p.prepare(ops::Practice::MakeOrReuse).ok());
  // A directory link named "d:" in the test's drive table takes letter d, so the folder is mapped
  // to e, and mapping it again returns the same letter.
  fs::create_directories(p.tmp / "config" / "trackdeck" / "drives");
  fs::create_directory_symlink(p.tmp.path(), p.tmp / "config" / "trackdeck" / "drives" / "d:");
  const char letter = ops::mapFolder(p.folder());
  EXPECT_EQ(letter, 'e');  // d: is taken
  EXPECT_EQ(ops::mapFolder(p.folder()), letter);
  // The drive list built from the table shows the practice letter with the practice volume name
  // and flags it as a player.
  const std::vector<ops::DriveChoice> choices = ops::driveList(ops::loadDriveTable(false));
  const auto practice =
      std::find_if(choices.begin(), choices.end(),
                   [letter](const ops::DriveChoice& c) { return c.letter == letter; });
  ASSERT_NE(practice, choices.end());
  EXPECT_EQ(practice->volumeName, ops::kPracticeVolumeName);
  EXPECT_TRUE(practice->player);
}

}  // namespace

namespace {

TEST(OpenFolderAsPlayer, APlainFolderIsMadeAPlayerOnlyWhenAskedAndTheRootNever) {
  Practice p;
  const fs::path plain = p.tmp / "plain";
  fs::create_directories(plain);
  // With Layout::Existing a plain folder is refused as kNoLayout, no layout is made and no drive
  // table folder appears.
  ops::FolderDrive opened = ops::openFolderAsPlayer(plain, ops::Layout::Existing);
  EXPECT_EQ(opened.error, ops::kNoLayout);
  EXPECT_FALSE(ops::holdsPlayerLayout(plain));
  EXPECT_FALSE(fs::exists(p.tmp / "config" / "trackdeck" / "drives"));

  // MakeIfMissing lays the folder out and maps it; with the drive table still empty here, the
  // letter is d.
  opened = ops::openFolderAsPlayer(plain, ops::Layout::MakeIfMissing);
  ASSERT_TRUE(opened.ok()) << opened.error;
  EXPECT_EQ(opened.letter, 'd');
  EXPECT_TRUE(ops::holdsPlayerLayout(plain));
  EXPECT_EQ(ops::letterOf(ops::loadDriveTable(false), plain), 'd');

  // The file-system root, given plainly or as "/tmp/..", is refused and gets no letter, and so is
  // a folder that does not exist.
  for (const char* folder : {"/", "/tmp/.."}) {
    opened = ops::openFolderAsPlayer(folder, ops::Layout::MakeIfMissing);
    EXPECT_FALSE(opened.ok()) << folder;
    EXPECT_EQ(opened.letter, 0);
  }
  EXPECT_EQ(ops::openFolderAsPlayer(p.tmp / "missing", ops::Layout::MakeIfMissing).letter, 0);
}

}  // namespace
