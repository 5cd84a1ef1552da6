// A drive whose index names files outside it: load, Kill, Play and Write
// leave everything outside the drive as it was.
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/guiapp.h"
#include "tests/tracks/trackfixture.h"
#include "tracks/play.h"
#include "tracks/rowlist.h"
#include "tracks/trackkill.h"
#include "tracks/trackwriter.h"

namespace {

namespace fs = std::filesystem;
using trackstest::PlayerDrive;
using trackstest::row;

// Every entry under the folder but below the skipped one: path -> contents.
std::map<std::string, std::string> snapshot(const fs::path& folder, const fs::path& skip) {
  // Folders map to an empty string, so a folder that appears or vanishes changes the snapshot too.
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    // The drive itself is skipped with everything under it, since the test is meant to change it.
    if (it->path() == skip) {
      it.disable_recursion_pending();
      continue;
    }
    out[it->path().string()] = it->is_regular_file() ? testsupport::readFile(it->path()) : "";
  }
  return out;
}

TEST(HostileDrive, NothingOutsideTheDriveIsTouched) {
  PlayerDrive d;
  // Victims beside the drive, each named by some hostile index line.
  testsupport::writeFile(d.outer() / "x", "outside x");
  testsupport::writeFile(d.outer() / "victim.mp3", "outside victim");
  testsupport::writeFile(d.outer() / "INFO" / "victim.mp3", "outside label");
  testsupport::writeFile(d.outer() / "a" / "b", "outside a/b");
  d.put("MUSIC/TRACK001.MP3", "real track");
  d.put("MUSIC/a/b", "inside a/b");
  // A symlink on the drive that points at a victim outside it.
  fs::create_symlink(d.outer() / "victim.mp3", d.root() / "MUSIC" / "LINK.MP3");
  const std::string passwd = testsupport::readFile("/etc/passwd");
  // The first line equals the number of names after it. The names climb out with backslashes and
  // slashes, give an absolute path, the parent itself, a link, and one real track.
  d.put("H2.PL",
        "8\n..\\..\\x\n/etc/passwd\na/b\n..\n..\\victim.mp3\n../victim.mp3\nLINK.MP3\n"
        "TRACK001.MP3\n");
  const auto before = snapshot(d.outer(), d.root());

  tracks::Rows rows = trackstest::storedRows(d.drive());
  // Rows are expected even for names that reach outside, but none may be pending.
  ASSERT_EQ(rows.size(), 8u) << "every line still shows as a row";
  for (auto& r : rows) {
    EXPECT_FALSE(r.pending()) << r.caption;
    r.selected = true;
  }

  for (const fs::path& p : tracks::playPaths(rows, d.drive(), true)) {
    const auto rel = p.lexically_relative(d.root());
    // Each played path, taken relative to the drive root, must not begin with "..".
    EXPECT_TRUE(!rel.empty() && *rel.begin() != "..") << "plays " << p;
    EXPECT_NE(p.filename(), "LINK.MP3") << "a link on the drive is not followed";
  }

  const tracks::KillReport report = tracks::killSelected(rows, d.drive(), true);
  // The drive's own MUSIC/a/b must survive although the index also names a/b.
  EXPECT_EQ(report.removed, 1) << "only the real track goes";
  EXPECT_EQ(rows.size(), 7u);
  EXPECT_TRUE(d.has("MUSIC/a/b"));

  // A pending row whose source lies in the PC folder, so the write has something to do.
  tracks::appendRow(rows, row(d.source("new.mp3", "new"), true));
  const tracks::WriteReport written =
      tracks::writePendingTracks(rows, d.drive(), tracks::WriteOptions{"%1 - %4", {}});
  EXPECT_EQ(written.written, 1);
  EXPECT_TRUE(written.indexWritten);

  auto after = snapshot(d.outer(), d.root());
  // The PC folder and the new source may not exist at the first snapshot, so both sides drop them.
  // Everything else must match exactly.
  after.erase((d.pc() / "new.mp3").string());
  after.erase(d.pc().string());
  auto expected = before;
  expected.erase(d.pc().string());
  EXPECT_EQ(after, expected);
  // The absolute /etc/passwd line must leave that file as it was read before.
  EXPECT_EQ(testsupport::readFile("/etc/passwd"), passwd);
  EXPECT_EQ(testsupport::readFile(d.outer() / "victim.mp3"), "outside victim");
}

}  // namespace
