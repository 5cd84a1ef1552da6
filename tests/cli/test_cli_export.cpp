// trackdeck-cli export on a temporary player: the summary, the files and the
// refusals, with the player left as it was.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/metadata/mp3bytes.h"
#include "tests/support/clirun.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// An MP3 file whose ID3v2.3 tag holds a title, an artist and a track number;
// 20 frames are the least the stream analysis takes as audio.
std::string mp3(std::string_view title, std::string_view artist, std::string_view track) {
  using namespace mp3bytes;
  return id3v2(3, frameV3("TIT2", text(title)) + frameV3("TPE1", text(artist)) +
                      frameV3("TRCK", text(track))) +
         frames(20);
}

// A player at T/player with two tracks and a playlist naming them in reverse.
struct Player {
  testsupport::TempDir tmp;
  fs::path root = tmp / "player";
  fs::path out = tmp / "out";

  Player() {
    testsupport::writeFile(root / "MUSIC" / "TRACK001.MP3", mp3("One", "Band", "1"));
    testsupport::writeFile(root / "MUSIC" / "TRACK002.MP3", mp3("Two", "Band", "2"));
    testsupport::writeFile(root / "H2.PL", "2\nTRACK001.MP3\nTRACK002.MP3\n");
    testsupport::writeFile(root / "PLAYLIST" / "LIST001.PL", "2\nTRACK002.MP3\nTRACK001.MP3\n");
    testsupport::writeFile(root / "ROOT.PL", "1,1\n\\LIST001.PL\n");
  }
  [[nodiscard]] testsupport::CliResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), "export");
    return testsupport::runCli(args, tmp.path());
  }
  [[nodiscard]] bool exported(const std::string& relative) const {
    return fs::exists(out / relative);
  }
};

TEST(CliExport, CopiesTracksAndPlaylistsAndSaysSo) {
  Player p;
  const std::string before = testsupport::readFile(p.root / "MUSIC" / "TRACK001.MP3");
  const testsupport::CliResult all = p.run({p.root.string(), p.out.string()});
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out, "Exported 2 tracks and 1 playlist to " + p.out.string() + "\n");
  EXPECT_EQ(all.err, "") << "no progress when stderr is not a terminal";
  EXPECT_EQ(testsupport::readFile(p.out / "Band" / "Unknown Album" / "01 One.mp3"), before);
  // The playlist has no label: it is named after its file.
  EXPECT_EQ(testsupport::readFile(p.out / "LIST001.m3u8"),
            "#EXTM3U\n# exported by trackdeck from LIST001.PL\n#EXTINF:0,Band - Two\nBand/Unknown "
            "Album/02 Two.mp3\n"
            "#EXTINF:0,Band - One\nBand/Unknown Album/01 One.mp3\n");
  EXPECT_EQ(testsupport::readFile(p.root / "MUSIC" / "TRACK001.MP3"), before);
  EXPECT_FALSE(fs::exists(p.root / ".lock")) << "nothing is put on the player";

  const testsupport::CliResult again = p.run({p.root.string(), p.out.string(), "track002.mp3"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "Exported 1 track and 1 playlist to " + p.out.string() +
                           " (1 of the tracks were there already)\n");
  EXPECT_FALSE(p.exported("Band/Unknown Album/02 Two (2).mp3")) << "the first copy counts";
  EXPECT_FALSE(p.exported("LIST001 (2).m3u8")) << "the earlier list is brought up to date";
  EXPECT_EQ(testsupport::readFile(p.out / "LIST001.m3u8"),
            "#EXTM3U\n# exported by trackdeck from LIST001.PL\n#EXTINF:0,Band - Two\n"
            "Band/Unknown Album/02 Two.mp3\n");
}

TEST(CliExport, RefusesWithAMessage) {
  struct Case {
    std::vector<std::string> args;  // "@" stands for the player, "%" for the export folder
    int status;
    const char* message;
  };
  const Case cases[] = {
      {{"@"}, 2, "usage"},
      {{"--all", "@", "%"}, 2, "unknown option '--all'"},
      {{"/nonexistent/player", "%"}, 2, "unknown drive"},
      {{"@", "%", "TRACK009.MP3"}, 1, "Nothing was exported: no track named TRACK009.MP3"},
      {{"@", "@/MUSIC/x"}, 1, "the export folder is on the player's drive"},
  };
  for (const Case& c : cases) {
    Player p;
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
      std::string a = arg;
      if (a.starts_with("@")) a = p.root.string() + a.substr(1);
      if (a == "%") a = p.out.string();
      args.push_back(a);
    }
    const testsupport::CliResult r = p.run(args);
    EXPECT_EQ(r.status, c.status) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(p.out));
  }
}

}  // namespace
