// trackdeck-cli sync and devices on temporary player drives: the plan, what
// an apply leaves, a second sync that changes nothing, and the player found
// by itself.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/metadata/mp3bytes.h"
#include "tests/support/clirun.h"
#include "tests/support/jsonfields.h"
#include "tests/support/playermount.h"
#include "tests/support/tempdir.h"
#include "tests/support/tmpfs.h"

namespace {

namespace fs = std::filesystem;

using Result = testsupport::CliResult;

// A player drive at T/player, the library in T/pc, the user's configuration in
// T/config and the sync memory in T/data (runCli's).
class Fixture {
 public:
  Fixture() { fs::create_directories(config() / "drives"); }
  [[nodiscard]] fs::path root() const { return tmp_ / "player"; }
  [[nodiscard]] fs::path pc() const { return tmp_ / "pc"; }
  [[nodiscard]] fs::path config() const { return tmp_ / "config" / "trackdeck"; }
  // A drive is named to the CLI by this folder's path string, as the sync and devices calls below
  // pass it.
  [[nodiscard]] std::string drive() const { return root().string(); }
  // An empty player's layout.
  void layout() const {
    // An index holds its track count on the first line and then one player name per line, so "0\n"
    // is a player with no tracks; later checks read it back as, e.g.,
    // "2\nTRACK001.MP3\nTRACK002.MP3\n".
    testsupport::writeFile(root() / "H2.PL", "0\n");
    fs::create_directories(root() / "MUSIC");
  }
  [[nodiscard]] std::string get(const std::string& relative) const {
    return testsupport::readFile(root() / relative);
  }
  [[nodiscard]] bool has(const std::string& relative) const {
    return fs::exists(root() / relative);
  }
  // An MP3 file of the library: its own recording of frames frames after a tag naming it.
  std::string mp3(const std::string& relative, std::size_t frames = 3) const {
    // The name goes into both the tag and the recording, so two library files of different names
    // never have the same bytes; the returned absolute path is what the tests pass to the CLI and
    // look for in its output.
    testsupport::writeFile(pc() / relative,
                           mp3bytes::id3v1(relative) + mp3bytes::recording(frames, relative));
    return (pc() / relative).string();
  }
  std::string list(const std::string& name, const std::string& text) const {
    testsupport::writeFile(pc() / name, text);
    return (pc() / name).string();
  }
  void link(char letter, const fs::path& folder) const {
    // Makes config/trackdeck/drives/"e:" (for letter 'e') a link to the folder: that table is how
    // a command with no drive argument finds a plugged-in player.
    fs::create_directory_symlink(folder, config() / "drives" / (std::string(1, letter) + ":"));
  }
  Result run(const std::vector<std::string>& args) const {
    // Every run gets the fixture's temporary folder as its base, so configuration and sync memory
    // stay inside T.
    return testsupport::runCli(args, tmp_.path());
  }
  // Every file of the tree with its content and modification time.
  [[nodiscard]] std::map<std::string, std::string> snapshot(const fs::path& top) const {
    std::map<std::string, std::string> files;
    std::error_code ec;
    // The error_code overloads make a missing top yield an empty map instead of throwing; the
    // dry-run test relies on that for T/data, which only an applied sync writes.
    for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      // The stat result is not checked; its nanosecond modification time goes into the value.
      struct stat st {};
      ::stat(it->path().c_str(), &st);
      files[it->path().string()] =
          std::to_string(std::hash<std::string>{}(testsupport::readFile(it->path()))) + "@" +
          std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
    return files;
  }
  [[nodiscard]] fs::path data() const { return tmp_ / "data"; }
  [[nodiscard]] const fs::path& tmp() const { return tmp_.path(); }

 private:
  testsupport::TempDir tmp_;
  // Members are built in declaration order, so tmp_ exists before drive_ is given a path inside
  // it.
  testsupport::PlayerMount drive_{tmp_ / "player"};
};

// Substring test for CLI output, distinct from Fixture::has, which checks for a file on the
// player.
bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Fields of a JSON text read by a real parser: a Python expression over d.
std::string jsonFields(const Fixture& f, const std::string& json, const std::string& fields) {
  // The expression's values come back space-separated with a trailing newline, as in "0 0 2 0\n".
  return testsupport::jsonFields(f.tmp(), json, fields);
}

TEST(CliSync, SecondSyncChangesNothingAndRewritesNoFile) {
  Fixture f;
  f.layout();
  f.mp3("album/01.mp3");
  f.mp3("album/02.mp3", 4);
  const std::string album = (f.pc() / "album").string();
  const Result first = f.run({"sync", f.drive(), album});
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_TRUE(has(first.out, "add")) << first.out;
  // The album's files take player names in name order: 01.mp3 becomes TRACK001.MP3, 02.mp3 becomes
  // TRACK002.MP3.
  EXPECT_EQ(f.get("H2.PL"), "2\nTRACK001.MP3\nTRACK002.MP3\n");
  // The track on the player is a byte-for-byte copy of its source.
  EXPECT_EQ(f.get("MUSIC/TRACK002.MP3"), testsupport::readFile(f.pc() / "album/02.mp3"));

  // Taken after the first sync, so any rewrite by the second one, even of the same bytes, changes
  // the times compared below.
  const auto before = f.snapshot(f.root());
  const Result second = f.run({"sync", "--json", f.drive(), album});
  ASSERT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_EQ(
      jsonFields(f, second.out, "len(d['add']), len(d['replace']), d['reused'], d['bytesIn']"),
      "0 0 2 0\n");
  EXPECT_EQ(f.snapshot(f.root()), before);
}

TEST(CliSync, DryRunChangesNothingAndItsJsonTellsThePlan) {
  Fixture f;
  f.layout();
  const std::string a = f.mp3("album/01.mp3");
  f.mp3("album/02.mp3");
  // The entries are relative to the list's folder: album/02.mp3 exists, album/gone.mp3 does not
  // and must be reported as missing.
  const std::string playlist = f.list("mix.m3u", "album/02.mp3\nalbum/gone.mp3\n");
  // The player's state before either dry run; both must leave it exactly as it is.
  const auto player = f.snapshot(f.root());

  const Result text =
      f.run({"sync", "--dry-run", f.drive(), (f.pc() / "album").string(), playlist});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_TRUE(has(text.out, "add " + a)) << text.out;
  EXPECT_TRUE(has(text.out, "playlist create \"mix\"")) << text.out;
  EXPECT_TRUE(has(text.out, "missing " + (f.pc() / "album/gone.mp3").string())) << text.out;
  EXPECT_TRUE(has(text.out, "It fits")) << text.out;

  const Result json =
      f.run({"sync", "--dry-run", "--json", f.drive(), (f.pc() / "album").string(), playlist});
  ASSERT_EQ(json.status, 0) << json.err;
  // Expects two adds with 01.mp3 first, the playlist planned as a create, the plan fitting, one
  // missing entry, and no "result" key, since a dry run writes nothing.
  EXPECT_EQ(jsonFields(f, json.out,
                       "len(d['add']), d['add'][0]['source'] == '" + a +
                           "', d['playlists'][0]['action'], d['fits'], len(d['missing']), "
                           "'result' in d"),
            "2 True create True 1 False\n");
  EXPECT_EQ(f.snapshot(f.root()), player);
  // Passes whether T/data was never made or left empty.
  EXPECT_TRUE(f.snapshot(f.data()).empty()) << "a dry run wrote the sync memory";

  const Result applied = f.run({"sync", "--json", f.drive(), (f.pc() / "album").string()});
  ASSERT_EQ(applied.status, 0) << applied.err;
  // Only an applied sync reports a result: both album tracks written, not cancelled.
  EXPECT_EQ(jsonFields(f, applied.out, "d['result']['written'], d['result']['cancelled']"),
            "2 False\n");
}

TEST(CliSync, AListIsOnePlaylistUpdatedInPlace) {
  Fixture f;
  f.layout();
  f.mp3("a.mp3");
  f.mp3("b.mp3");
  f.mp3("c.mp3");
  const std::string playlist = f.list("mix.m3u", "a.mp3\nb.mp3\n");
  const Result first = f.run({"sync", f.drive(), playlist});
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  // Kept so the second sync can be shown to add no second playlist.
  const std::string rootList = f.get("ROOT.PL");
  // Playlist files list the player's track names, not the library paths.
  EXPECT_EQ(f.get("PLAYLIST/LIST001.PL"), "2\nTRACK001.MP3\nTRACK002.MP3\n");

  // Rewrites the same list path, so the next sync sees the same playlist with new entries: c
  // replaces a, b stays.
  f.list("mix.m3u", "c.mp3\nb.mp3\n");
  const Result second = f.run({"sync", f.drive(), playlist});
  ASSERT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_TRUE(has(second.out, "playlist update \"mix\" LIST001.PL")) << second.out;
  EXPECT_EQ(f.get("ROOT.PL"), rootList) << "a second playlist was made";
  EXPECT_FALSE(f.has("PLAYLIST/LIST002.PL"));
  // c is copied in as TRACK003, and b's existing TRACK002 is reused in place.
  EXPECT_EQ(f.get("PLAYLIST/LIST001.PL"), "2\nTRACK003.MP3\nTRACK002.MP3\n");
  // Without --delete the track a's entry stood for stays.
  EXPECT_EQ(f.get("H2.PL"), "3\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\n");
}

TEST(CliSync, DeleteRemovesWhatSyncPutThereButKeepsHandAddedTracks) {
  Fixture f;
  // add runs before any sync and with no layout call, so hand.mp3 takes TRACK001 and is not among
  // the tracks sync manages.
  ASSERT_EQ(f.run({"add", "--init", f.drive(), f.mp3("hand.mp3")}).status, 0);
  f.mp3("album/01.mp3");
  // Four frames instead of three, so this file's bytes differ from 01.mp3's; it becomes TRACK003.
  const std::string gone = f.mp3("album/02.mp3", 4);
  const std::string album = (f.pc() / "album").string();
  ASSERT_EQ(f.run({"sync", f.drive(), album}).status, 0);
  EXPECT_EQ(f.get("H2.PL"), "3\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\n");
  // With 02.mp3 gone from the library, TRACK003 no longer has a source.
  fs::remove(gone);

  const Result keep = f.run({"sync", f.drive(), album});
  ASSERT_EQ(keep.status, 0) << keep.out << keep.err;
  // Without --delete, a track whose source has gone stays on the player.
  EXPECT_EQ(f.get("H2.PL"), "3\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\n");

  const Result removed = f.run({"sync", "--delete", f.drive(), album});
  ASSERT_EQ(removed.status, 0) << removed.out << removed.err;
  EXPECT_TRUE(has(removed.out, "remove TRACK003.MP3")) << removed.out;
  // The hand-added track is kept and named in the output even though the album does not list it.
  EXPECT_TRUE(has(removed.out, "kept, not managed by sync: TRACK001.MP3")) << removed.out;
  EXPECT_TRUE(has(removed.out, "removed 1")) << removed.out;
  // Only the sync-made TRACK003 is gone; TRACK001 still holds hand.mp3's bytes.
  EXPECT_EQ(f.get("H2.PL"), "2\nTRACK001.MP3\nTRACK002.MP3\n");
  EXPECT_EQ(f.get("MUSIC/TRACK001.MP3"), testsupport::readFile(f.pc() / "hand.mp3"));
}

// An empty player, and an album of three tracks of that many frames.
void threeTracks(const Fixture& f, std::size_t frames) {
  f.layout();
  for (const char* name : {"album/01.mp3", "album/02.mp3", "album/03.mp3"}) f.mp3(name, frames);
}

TEST(CliSync, APlanThatDoesNotFitIsRefusedAndFillAddsWhatFits) {
  Fixture f;
  // The player folder becomes a 160k tmpfs so that room actually runs out.
  testsupport::Tmpfs mount(f.root(), "size=160k");
  if (!mount.ok()) GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.why();
  // Each 60 KB with its label: three do not fit, two do, even with the
  // room the write keeps for the track index.
  threeTracks(f, 137);
  const std::string album = (f.pc() / "album").string();
  const auto player = f.snapshot(f.root());

  const Result refused = f.run({"sync", f.drive(), album});
  // A refused plan exits with status 1, names the shortfall, suggests --fill and writes nothing.
  EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
  EXPECT_TRUE(has(refused.out, "It does not fit: the player lacks")) << refused.out;
  EXPECT_TRUE(has(refused.out, "--fill")) << refused.out;
  EXPECT_EQ(f.snapshot(f.root()), player);

  const Result filled = f.run({"sync", "--fill", f.drive(), album});
  // With --fill, leaving a track out still counts as partly done, so the status stays 1.
  EXPECT_EQ(filled.status, 1) << "what was left out makes it partly done\n" << filled.out;
  EXPECT_TRUE(has(filled.out, "left out, no room: " + (f.pc() / "album/03.mp3").string()))
      << filled.out;
  // The first two tracks in name order are written, and 03.mp3 is the one named as left out.
  EXPECT_EQ(f.get("H2.PL"), "2\nTRACK001.MP3\nTRACK002.MP3\n");
}

// The plan judges room as the write does (the room kept for the largest track
// index included): what it says it adds is what is written, no more, no less.
TEST(CliSync, ThePlanAndTheWriteAgreeOnWhatFits) {
  Fixture f;
  testsupport::Tmpfs mount(f.root(), "size=160k");
  if (!mount.ok()) GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.why();
  // Smaller tracks than in the test above, so some count fits, and the test compares that count
  // however large it is.
  threeTracks(f, 100);
  const Result r = f.run({"sync", "--fill", f.drive(), (f.pc() / "album").string()});
  std::size_t planned = 0;
  // Each planned add is a line starting with two spaces and "add", so each match after a newline
  // counts one planned track.
  for (std::size_t at = r.out.find("\n  add "); at != std::string::npos;
       at = r.out.find("\n  add ", at + 1))
    ++planned;
  ASSERT_GT(planned, 0U) << r.out;
  const std::string index = f.get("H2.PL");
  // The index's first line is the track count actually written, which must equal the number of
  // adds planned.
  EXPECT_EQ(index.substr(0, index.find('\n')), std::to_string(planned)) << r.out << r.err;
  // A write that ran out of room partway would say so on stderr.
  EXPECT_FALSE(has(r.err, "not written")) << r.err;
}

TEST(CliSync, DriveLeftOutWhenOnePlayerIsPluggedIn) {
  Fixture f;
  f.layout();
  f.mp3("album/01.mp3");
  const std::string album = (f.pc() / "album").string();

  // No drive argument and no drive links: status 2 and a message that no player is plugged in.
  const Result none = f.run({"sync", album});
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(has(none.err, "no player is plugged in")) << none.err;

  // With exactly one link, every command below takes e: as its drive without being told.
  f.link('e', f.root());
  const Result synced = f.run({"sync", album});
  ASSERT_EQ(synced.status, 0) << synced.out << synced.err;
  EXPECT_EQ(f.get("H2.PL"), "1\nTRACK001.MP3\n");
  const Result ls = f.run({"ls"});
  ASSERT_EQ(ls.status, 0) << ls.err;
  EXPECT_TRUE(has(ls.out, "Tracks: 1")) << ls.out;
  const Result made = f.run({"playlist", "new", "Mix"});
  ASSERT_EQ(made.status, 0) << made.err;
  // With a single argument that is the drive's letter, the playlist name counts as missing, a
  // usage error.
  const Result missingName = f.run({"playlist", "new", "e"});
  EXPECT_EQ(missingName.status, 2) << "e is the drive, the name is missing";

  const Result devices = f.run({"devices", "--json"});
  ASSERT_EQ(devices.status, 0) << devices.err;
  // One device, e:, with the one synced track and the one playlist just made, some free room, and
  // the link's folder.
  EXPECT_EQ(jsonFields(f, devices.out,
                       "len(d), d[0]['letter'], d[0]['tracks'], d[0]['playlists'], "
                       "d[0]['freeBytes'] > 0, d[0]['folder'] == '" +
                           f.drive() + "'"),
            "1 e: 1 1 True True\n");

  const fs::path other = f.tmp() / "other";
  // A second player needs only an index to be counted.
  testsupport::writeFile(other / "H2.PL", "0\n");
  f.link('f', other);
  // With two players plugged in, each command refuses with status 2 rather than pick one, and
  // lists each letter with its folder.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"sync", album}, {"ls"}, {"rm", "TRACK001.MP3"}}) {
    const Result several = f.run(args);
    EXPECT_EQ(several.status, 2) << args[0];
    EXPECT_TRUE(has(several.err, "2 players are plugged in")) << several.err;
    // The letter and its folder are separated by two spaces.
    EXPECT_TRUE(has(several.err, "e:  " + f.drive())) << several.err;
    EXPECT_TRUE(has(several.err, "f:  " + other.string())) << several.err;
  }
  // The index is unchanged, so the refused sync and rm wrote nothing.
  EXPECT_EQ(f.get("H2.PL"), "1\nTRACK001.MP3\n");
}

}  // namespace
