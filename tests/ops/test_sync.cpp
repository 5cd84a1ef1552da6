// Sync: the plan, the second run that copies nothing, replacement in place,
// narrow removal, lists as playlists, space, and the memory lost or old.
#include "ops/sync.h"
#include "ops/workspacestate.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ops/drivecheck.h"
#include "ops/playlistops.h"
#include "ops/syncmemory.h"
#include "ops/trackops.h"
#include "platform/sqlite.h"
#include "tests/metadata/mp3bytes.h"
#include "tests/playlists/playerdrive.h"
#include "tests/support/opssettings.h"
#include "tests/support/tempdir.h"
#include "tests/support/testmedium.h"
#include "tests/support/tmpfs.h"
#include "tracks/trackreplace.h"

namespace {

namespace fs = std::filesystem;
using playlisttest::PlayerDrive;

// A player, a library folder and a sync memory of their own.
struct Library {
  PlayerDrive d;
  // music and memory live outside the drive root, so they never appear among the drive's files.
  // Members are initialised in declaration order, so d exists before these two call d.outside().
  fs::path music = d.outside() / "library";
  fs::path memory = d.outside() / "memory" / "sync.sqlite";

  // Every library starts with empty track and root indexes, each just the count line "0", and two
  // album folders whose names set album order.
  Library() {
    fs::create_directories(music / "Album A");
    fs::create_directories(music / "Album B");
    d.put("H2.PL", "0\n");
    d.put("ROOT.PL", "0\n");
  }
  // The audio depends only on the relative path and the frame count, while the ID3v1 tag carries
  // title, album "Album" and track number. Rewriting the same path with a new title therefore
  // keeps the same recording, which the replace and lost-memory tests rely on.
  fs::path song(const std::string& relative, const std::string& title, int track,
                std::size_t frames = 40) const {
    testsupport::writeFile(music / relative,
                           mp3bytes::recording(frames, relative) +
                               mp3bytes::id3v1(title, "Album", static_cast<std::uint8_t>(track)));
    return music / relative;
  }
  // Writes an extended M3U outside the drive with one absolute path per line, in the order given;
  // writing the same file name again replaces its entries.
  fs::path list(const std::string& file, const std::vector<fs::path>& entries) const {
    std::string bytes = "#EXTM3U\n";
    for (const fs::path& entry : entries) bytes += entry.string() + "\n";
    testsupport::writeFile(d.outside() / file, bytes);
    return d.outside() / file;
  }
  // Options that sync the given sources with this library's own memory file; every other option
  // keeps its default.
  ops::SyncOptions options(std::vector<fs::path> sources) const {
    ops::SyncOptions o;
    o.sources = std::move(sources);
    o.memory = memory;
    return o;
  }
  // Builds a fresh workspace on each call, so each plan or sync sees the drive as the last write
  // left it.
  ops::Workspace load() const { return ops::loadWorkspace(d.drive(), {false, {}}); }
  ops::SyncReport sync(const ops::SyncOptions& o) const {
    ops::Workspace ws = load();
    return ops::applySync(ws, o);
  }
  // Each file of the drive with its modification time: what a sync rewrote shows.
  std::map<std::string, std::int64_t> stamps() const {
    std::map<std::string, std::int64_t> all;
    // Only regular files are recorded. Seconds are scaled to nanoseconds before the nanosecond
    // part is added, so a rewrite within the same second still changes the value.
    for (const auto& entry : fs::recursive_directory_iterator(d.root())) {
      struct stat st {};
      if (entry.is_regular_file() && ::stat(entry.path().c_str(), &st) == 0)
        all[fs::relative(entry.path(), d.root()).string()] =
            st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return all;
  }
};

// A short mono PCM WAV whose samples follow seed: each seed its own recording.
void writeWav(const fs::path& file, int seed) {
  // kRate / 4 gives a quarter second: 2000 samples, or 4000 bytes at two bytes each.
  constexpr std::uint32_t kRate = 8000;
  std::string samples;
  for (std::uint32_t i = 0; i < kRate / 4; ++i) {
    // Sample i is ((i × (seed + 3)) mod 97) × 200, at most 96 × 200 = 19200, which fits an int16.
    // For seed 2 and i = 3 this gives 15 × 200 = 3000.
    const auto v =
        static_cast<std::int16_t>(((i * static_cast<std::uint32_t>(seed + 3)) % 97) * 200);
    // WAV samples are little-endian, so the low byte goes first.
    samples += static_cast<char>(v & 0xFF);
    samples += static_cast<char>((v >> 8) & 0xFF);
  }
  // le writes v as the given number of little-endian bytes; le(16, 2), for example, yields 0x10
  // then 0x00.
  const auto le = [](std::uint32_t v, int bytes) {
    std::string out;
    for (int b = 0; b < bytes; ++b) out += static_cast<char>((v >> (8 * b)) & 0xFF);
    return out;
  };
  const auto size = static_cast<std::uint32_t>(samples.size());
  // Standard 44-byte PCM header. The RIFF size is 36 plus the data size, here 36 + 4000 = 4036;
  // then come format 1, one channel, 8000 Hz, 16000 bytes per second, block align 2 and 16 bits
  // per sample.
  testsupport::writeFile(file, "RIFF" + le(36 + size, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) +
                                   le(1, 2) + le(kRate, 4) + le(kRate * 2, 4) + le(2, 2) +
                                   le(16, 2) + "data" + le(size, 4) + samples);
}

void touchLater(const fs::path& file) {
  // Moving the time five seconds ahead makes it differ from the time the first write left, even
  // when both writes fall in one clock tick.
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
}

// A plan alone changes neither the drive nor the memory file. The first apply writes three tracks,
// and a second plan over unchanged sources reuses all three and brings in zero bytes.
TEST(Sync, ASecondSyncWithNothingChangedCopiesAndRewritesNothing) {
  Library l;
  // The songs are made in reverse of album order, so the index order has to come from folder names
  // and track numbers rather than from creation order.
  l.song("Album B/02.mp3", "B two", 2);
  l.song("Album B/01.mp3", "B one", 1);
  l.song("Album A/01.mp3", "A one", 1);
  const ops::SyncOptions o = l.options({l.music});

  ops::Workspace ws = l.load();
  const ops::SyncPlan plan = ops::planSync(ws, o);
  ASSERT_TRUE(plan.ok()) << plan.error;
  EXPECT_EQ(plan.add.size(), 3U);
  EXPECT_TRUE(fs::exists(l.d.root() / "H2.PL"));
  EXPECT_EQ(l.d.get("H2.PL"), "0\n") << "a plan writes nothing";
  EXPECT_FALSE(fs::exists(l.memory)) << "nor the memory";

  const ops::SyncReport first = l.sync(o);
  ASSERT_TRUE(first.ok()) << first.message();
  EXPECT_EQ(first.written, 3);
  // Album order: the folders as the sources give them, then track numbers.
  EXPECT_EQ(l.d.get("H2.PL"), "3\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\n");
  const ops::Workspace read = ops::loadWorkspace(l.d.drive());
  ASSERT_EQ(read.tracks.size(), 3U);
  EXPECT_EQ(read.tracks[0].sub[device::kTitle], "A one");
  EXPECT_EQ(read.tracks[1].sub[device::kTitle], "B one");

  // Timestamps are taken before the second run, so even a rewrite with identical bytes would show
  // in the comparison.
  const auto before = l.stamps();
  ops::Workspace again = l.load();
  const ops::SyncPlan second = ops::planSync(again, o);
  EXPECT_TRUE(second.changesNothing());
  EXPECT_EQ(second.reused, 3);
  EXPECT_EQ(second.bytesIn, 0);
  const ops::SyncReport applied = ops::applySync(again, o);
  EXPECT_EQ(applied.written, 0);
  EXPECT_EQ(l.stamps(), before) << "no file rewritten";
}

TEST(Sync, ARetaggedSourceReplacesItsTrackInPlaceAndKeepsThePlaylists) {
  Library l;
  const fs::path one = l.song("Album A/01.mp3", "One", 1);
  const fs::path two = l.song("Album A/02.mp3", "Two", 2);
  // The list names the second song first, so its playlist order differs from the track index
  // order.
  const fs::path list = l.list("Mix.m3u", {two, one});
  ASSERT_TRUE(l.sync(l.options({l.music, list})).ok());
  // Kept so the playlist file can be shown byte for byte unchanged after the replace.
  const std::string mix = l.d.get("PLAYLIST/LIST001.PL");

  // New tags on the same audio: the track keeps its number, the list its entries.
  testsupport::writeFile(two, mp3bytes::recording(40, "Album A/02.mp3") +
                                  mp3bytes::id3v1("Two, retitled", "Album", 2));
  touchLater(two);
  ops::Workspace ws = l.load();
  const ops::SyncPlan plan = ops::planSync(ws, l.options({l.music, list}));
  // The audio is the same and only the tag changed, so the plan replaces TRACK002.MP3 under its
  // number instead of adding a third track.
  ASSERT_EQ(plan.replace.size(), 1U);
  EXPECT_EQ(plan.replace[0].name, "TRACK002.MP3");
  EXPECT_TRUE(plan.add.empty());
  const ops::SyncReport report = ops::applySync(ws, l.options({l.music, list}));
  EXPECT_EQ(report.replaced, 1) << report.message();
  EXPECT_EQ(l.d.get("H2.PL"), "2\nTRACK001.MP3\nTRACK002.MP3\n");
  EXPECT_EQ(ops::loadWorkspace(l.d.drive()).tracks[1].sub[device::kTitle], "Two, retitled");
  EXPECT_EQ(l.d.get("PLAYLIST/LIST001.PL"), mix);
  EXPECT_FALSE(fs::exists(l.d.root() / "PLAYLIST/LIST002.PL")) << "one playlist per list";
}

// Removal happens only with removeUnwanted and only for tracks sync wrote. TRACK003.MP3, added
// through addFiles and writeTracks, is listed as kept in both plans.
TEST(Sync, RemovalIsNarrowAndOnlyWhenAsked) {
  Library l;
  const fs::path one = l.song("Album A/01.mp3", "One", 1);
  l.song("Album A/02.mp3", "Two", 2);
  ASSERT_TRUE(l.sync(l.options({l.music})).ok());
  // A track the user added by hand.
  ops::Workspace ws = l.load();
  const fs::path own = l.d.outside() / "own.mp3";
  testsupport::writeFile(own, mp3bytes::recording(30, "own") + mp3bytes::id3v1("Own"));
  ASSERT_EQ(ops::addFiles(ws, {own.string()}).added, 1);
  ASSERT_EQ(ops::writeTracks(ws, {}).message(), "");

  // Deleting the source leaves TRACK001.MP3 without anything it came from, which makes it
  // unwanted.
  fs::remove(one);
  ops::SyncOptions o = l.options({l.music});
  ops::Workspace again = l.load();
  ops::SyncPlan plan = ops::planSync(again, o);
  EXPECT_TRUE(plan.remove.empty()) << "nothing is removed without asking";
  EXPECT_EQ(plan.kept, std::vector<std::string>{"TRACK003.MP3"});

  o.removeUnwanted = true;
  plan = ops::planSync(again, o);
  ASSERT_EQ(plan.remove.size(), 1U);
  EXPECT_EQ(plan.remove[0].name, "TRACK001.MP3");
  // A removal's bytes equal the track's size on the drive. bytesOut here is that single track's
  // size.
  EXPECT_EQ(plan.remove[0].bytes,
            static_cast<std::int64_t>(fs::file_size(l.d.root() / "MUSIC/TRACK001.MP3")));
  EXPECT_EQ(plan.bytesOut, plan.remove[0].bytes);
  EXPECT_EQ(plan.kept, std::vector<std::string>{"TRACK003.MP3"}) << "the hand-added track stays";
  const ops::SyncReport report = ops::applySync(again, o);
  EXPECT_EQ(report.removed, 1) << report.message();
  EXPECT_EQ(l.d.get("H2.PL"), "2\nTRACK002.MP3\nTRACK003.MP3\n");
}

// After killRows deletes TRACK002.MP3, a 70-frame recording of the user's own takes that number,
// so its bytes differ from the 40-frame track sync wrote there. With removeUnwanted set, the plan
// keeps it rather than removing it.
TEST(Sync, ANumberSyncWroteAndTheUserReusedIsTheUsers) {
  Library l;
  l.song("Album A/01.mp3", "One", 1);
  const fs::path two = l.song("Album A/02.mp3", "Two", 2);
  ASSERT_TRUE(l.sync(l.options({l.music})).ok());
  // The user deletes TRACK002.MP3 and adds a file of their own, which takes the number.
  ops::Workspace ws = l.load();
  ws.tracks[1].selected = true;
  ASSERT_EQ(ops::killRows(ws, ops::List::Tracks).removed, 1);
  const fs::path own = l.d.outside() / "own.mp3";
  testsupport::writeFile(own, mp3bytes::recording(70, "own") + mp3bytes::id3v1("Own"));
  ASSERT_EQ(ops::addFiles(ws, {own.string()}).added, 1);
  ASSERT_EQ(ops::writeTracks(ws, {}).message(), "");
  // Pins that the user's file really took TRACK002.MP3 before the source is removed.
  ASSERT_EQ(l.d.get("H2.PL"), "2\nTRACK001.MP3\nTRACK002.MP3\n");

  fs::remove(two);
  ops::SyncOptions o = l.options({l.music});
  o.removeUnwanted = true;
  ops::Workspace again = l.load();
  const ops::SyncPlan plan = ops::planSync(again, o);
  EXPECT_TRUE(plan.remove.empty());
  EXPECT_EQ(plan.kept, std::vector<std::string>{"TRACK002.MP3"});
}

// Changing the list's entries updates LIST001.PL in place. TRACK001.MP3, which left the list,
// stays on the drive because removeUnwanted is off.
TEST(Sync, AListThatChangesUpdatesItsOnePlaylist) {
  Library l;
  const fs::path one = l.song("Album A/01.mp3", "One", 1);
  const fs::path two = l.song("Album A/02.mp3", "Two", 2);
  const fs::path list = l.list("Mix.m3u8", {one, two});
  ASSERT_TRUE(l.sync(l.options({list})).ok());
  EXPECT_EQ(l.d.get("PLAYLIST/LIST001.PL"), "2\nTRACK001.MP3\nTRACK002.MP3\n");

  // Rewrites the same list file, so list still names it.
  l.list("Mix.m3u8", {two});
  ops::Workspace ws = l.load();
  const ops::SyncPlan plan = ops::planSync(ws, l.options({list}));
  ASSERT_EQ(plan.playlists.size(), 1U);
  EXPECT_EQ(plan.playlists[0].action, ops::PlannedPlaylist::Action::Update);
  EXPECT_TRUE(plan.remove.empty());
  ASSERT_TRUE(ops::applySync(ws, l.options({list})).ok());
  EXPECT_EQ(l.d.get("PLAYLIST/LIST001.PL"), "1\nTRACK002.MP3\n");
  EXPECT_TRUE(l.d.has("MUSIC/TRACK001.MP3")) << "removed only with --delete";
  EXPECT_FALSE(l.d.has("PLAYLIST/LIST002.PL"));
}

// The user deleted sync's playlist and made one of their own, which took its
// file: sync leaves it alone, and mirrors the list to a playlist of its own.
TEST(Sync, APlaylistFileTheUserReusedIsTheUsers) {
  Library l;
  const fs::path one = l.song("Album A/01.mp3", "One", 1);
  const fs::path list = l.list("Mix.m3u8", {one});
  ASSERT_TRUE(l.sync(l.options({list})).ok());
  ops::Workspace ws = l.load();
  // The drive holds only sync's playlist, so index 0 selects it for deletePlaylist. The user's
  // "Mine" then takes the freed LIST001.PL.
  ops::choosePlaylist(ws, 0);
  ASSERT_TRUE(ops::deletePlaylist(ws).ok());
  ASSERT_TRUE(ops::createPlaylist(ws, "Mine", {}).ok());
  const std::string mine = l.d.get("PLAYLIST/LIST001.PL");

  ops::Workspace again = l.load();
  const ops::SyncPlan plan = ops::planSync(again, l.options({list}));
  ASSERT_EQ(plan.playlists.size(), 1U);
  // The memory still ties the list to LIST001.PL, yet the plan creates a new playlist instead of
  // updating the user's file.
  EXPECT_EQ(plan.playlists[0].action, ops::PlannedPlaylist::Action::Create);
  ASSERT_TRUE(ops::applySync(again, l.options({list})).ok());
  EXPECT_EQ(l.d.get("PLAYLIST/LIST001.PL"), mine);

  fs::remove(list);
  // Syncing no sources with removeUnwanted drops the playlist sync made for the deleted list,
  // expected as LIST002 in ROOT.PL, and leaves the user's LIST001.PL unchanged.
  ops::SyncOptions o = l.options({});
  o.removeUnwanted = true;
  ops::Workspace last = l.load();
  ASSERT_TRUE(ops::applySync(last, o).ok());
  EXPECT_EQ(l.d.get("PLAYLIST/LIST001.PL"), mine) << "the user's playlist stays";
  EXPECT_EQ(l.d.get("ROOT.PL").find("LIST002"), std::string::npos) << "sync's went with its list";
}

// A list's name the code page lacks letters of names its playlist
// transliterated; a playlist an earlier sync named with "?" is still the
// list's, and classic mode names it with "?" as before.
TEST(Sync, ListNamesAreTransliteratedAndEarlierPlaylistsKept) {
  const auto nameOf = [](const Library& l) {
    // Reads five bytes at offset 192 of LIST001.inf, which are expected to be the four-letter
    // stored name followed by a NUL.
    return l.d.get("PLAYLIST/LIST001.inf").substr(192, 5);
  };
  for (const bool unicode : {true, false}) {
    SCOPED_TRACE(unicode ? "unicode" : "classic");
    Library l;
    // The list's file name is the escaped string; each mode then shows in the plan the same name
    // it stores.
    const fs::path list = l.list("Fr\xC3\xA5n.m3u8", {l.song("Album A/01.mp3", "One", 1)});
    ops::SyncOptions o = l.options({list});
    o.tags.unicode = unicode;
    ops::Workspace ws = l.load();
    const ops::SyncPlan plan = ops::planSync(ws, o);
    ASSERT_EQ(plan.playlists.size(), 1U);
    EXPECT_EQ(plan.playlists[0].name, unicode ? "Fran" : "Fr?n") << "shown as it will be stored";
    ASSERT_TRUE(l.sync(o).ok());
    EXPECT_EQ(nameOf(l), std::string(unicode ? "Fran" : "Fr?n") + '\0');
  }
  // This drive already holds playlist 1 named "Fr?n" in its root list, with no memory file. The
  // plan matches that playlist to the list and updates it, and ROOT.PL still names one playlist.
  Library earlier;
  earlier.d.addPlaylist(1, "Fr?n");
  earlier.d.writeRootList({1});
  const fs::path list =
      earlier.list("Fr\xC3\xA5n.m3u8", {earlier.song("Album A/01.mp3", "One", 1)});
  ops::Workspace ws = earlier.load();
  const ops::SyncPlan plan = ops::planSync(ws, earlier.options({list}));
  ASSERT_EQ(plan.playlists.size(), 1U);
  EXPECT_EQ(plan.playlists[0].action, ops::PlannedPlaylist::Action::Update);
  EXPECT_EQ(plan.playlists[0].name, "Fr?n");
  ASSERT_TRUE(earlier.sync(earlier.options({list})).ok());
  EXPECT_EQ(earlier.d.get("ROOT.PL"), "1,1\n\\LIST001.PL\n");
}

TEST(Sync, ASyncStoppedHalfwayIsFinishedByTheNextWithoutCopyingTwice) {
  Library l;
  for (int n = 1; n <= 4; ++n) l.song("Album A/0" + std::to_string(n) + ".mp3", "Song", n);
  ops::SyncOptions o = l.options({l.music});
  // progress returns true for done 0 and 1 and false from 2 on, which cancels the first sync
  // partway.
  o.progress = [](int done, int, std::int64_t, std::int64_t) { return done < 2; };
  const ops::SyncReport stopped = l.sync(o);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_LT(stopped.written, 4);

  o.progress = {};
  const ops::SyncReport rest = l.sync(o);
  ASSERT_TRUE(rest.ok()) << rest.message();
  EXPECT_EQ(stopped.written + rest.written, 4) << "nothing copied twice";
  // The tracks the stopped run wrote are reused, not copied again, so the two written counts add
  // to exactly four.
  EXPECT_EQ(rest.plan.reused, stopped.written);
  EXPECT_EQ(l.d.get("H2.PL"), "4\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\nTRACK004.MP3\n");
}

// Killed between the track's rename and its label's: check names it, the next
// sync finishes it without a copy, and the track is still sync's to remove.
TEST(Sync, AReplaceKilledBeforeItsLabelIsFinishedAndStaysSyncs) {
  Library l;
  const fs::path one = l.song("Album A/01.mp3", "One", 1);
  ASSERT_TRUE(l.sync(l.options({l.music})).ok());
  const std::string oldLabel = l.d.get("INFO/TRACK001.MP3");
  testsupport::writeFile(one, mp3bytes::recording(40, "Album A/01.mp3") +
                                  mp3bytes::id3v1("One, retitled", "Album", 1));
  touchLater(one);
  ops::Workspace ws = l.load();
  testsupport::TestMedium medium(l.d.root(), 4096, 100'000);
  medium.unplugAfter(5);  // the copy, the label, the record, its name, the track's name
  tracks::WriteOptions write{"%1", device::LabelFont{}};
  write.medium = &medium;
  // fresh copies the stored columns and changes only the title, like a retag the replace would
  // write.
  device::SubItems fresh = ws.tracks[0].sub;
  fresh[device::kTitle] = "One, retitled";
  // The replace reports an error once the medium is unplugged, and the old label must still be on
  // the drive.
  EXPECT_NE(tracks::replaceStoredTrack(ws.drive, ws.tracks[0], one, fresh, write), "");
  ASSERT_EQ(l.d.get("INFO/TRACK001.MP3"), oldLabel);

  const ops::CheckReport found =
      ops::checkDrive(ops::toDriveRef(l.d.drive()), ops::CheckMode::Look);
  ASSERT_FALSE(found.findings.empty()) << found.error;  // then the staged label, a temporary
  EXPECT_EQ(found.findings[0].kind, ops::CheckFinding::Kind::UnfinishedReplace);

  ops::SyncOptions o = l.options({l.music});
  const ops::SyncReport again = l.sync(o);
  ASSERT_TRUE(again.ok()) << again.message();
  // Nothing is written or replaced, yet the label changes, so the next sync finishes the staged
  // replace without copying the audio again.
  EXPECT_EQ(again.written + again.replaced, 0) << "nothing copied again";
  EXPECT_NE(l.d.get("INFO/TRACK001.MP3"), oldLabel);
  EXPECT_TRUE(ops::checkDrive(ops::toDriveRef(l.d.drive()), ops::CheckMode::Look).consistent());

  // Once finished, the track still belongs to sync: removing its source puts it in remove, not
  // kept.
  fs::remove(one);
  o.removeUnwanted = true;
  ops::Workspace after = l.load();
  const ops::SyncPlan plan = ops::planSync(after, o);
  ASSERT_EQ(plan.remove.size(), 1U);
  EXPECT_TRUE(plan.kept.empty());
}

// Sources to convert and sources to copy, in one album.
std::vector<std::string> mixedAlbum(const Library& l) {
  std::vector<std::string> order;
  for (int n = 1; n <= 10; ++n) {
    // Numbers below ten are zero-padded, so the names sort 01 to 10. Tracks 1 and 10 are MP3s to
    // copy; 2 to 9 are eight WAVs to convert, the count the converting callback expects.
    const std::string name = "Album A/" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    if (n == 1 || n == 10) {
      order.push_back(l.song(name + ".mp3", "Copied", n).string());
    } else {
      writeWav(l.music / (name + ".wav"), n);
      order.push_back((l.music / (name + ".wav")).string());
    }
  }
  return order;
}

// Converted a group at a time while the others are written, told on the
// caller's thread, and indexed in album order all the same.
TEST(Sync, ConversionOverlapsTheCopyAndKeepsAlbumOrder) {
  Library l;
  const std::vector<std::string> order = mixedAlbum(l);
  ops::SyncOptions o = l.options({l.music});
  // Both callbacks check that they run on this thread, however the conversion is spread.
  const std::thread::id caller = std::this_thread::get_id();
  int told = 0;
  o.converting = [&](const ops::ConvertStep& step) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    EXPECT_EQ(step.count, 8);
    ++told;
    return true;
  };
  o.progress = [&](int, int count, std::int64_t, std::int64_t) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    // The progress count covers all ten tracks, copied and converted alike.
    EXPECT_EQ(count, 10);
    return true;
  };
  const ops::SyncReport report = l.sync(o);
  ASSERT_TRUE(report.ok()) << report.message();
  EXPECT_EQ(report.written, 10);
  EXPECT_GT(told, 0);
  // The memory maps each drive track name to its source. Reading the index through that map must
  // give back the album's 01 to 10 order.
  std::map<std::string, std::string> sourceOf;
  for (const ops::SyncedTrack& t :
       ops::SyncMemory(l.memory).tracksOf(ops::playerKey(ops::toDriveRef(l.d.drive()))))
    sourceOf[t.name] = t.source;
  std::vector<std::string> indexed;
  for (const tracks::TrackRow& row : l.load().tracks) indexed.push_back(sourceOf[row.caption]);
  EXPECT_EQ(indexed, order);
}

TEST(Sync, ACancelWhileConvertingLeavesTheRestToTheNextSync) {
  Library l;
  (void)mixedAlbum(l);
  ops::SyncOptions o = l.options({l.music});
  // Returning false at the first conversion step cancels the sync. The second run writes the rest,
  // ten in total, and the drive passes a Look check.
  o.converting = [](const ops::ConvertStep&) { return false; };
  const ops::SyncReport stopped = l.sync(o);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_LT(stopped.written, 10);
  o.converting = {};
  const ops::SyncReport rest = l.sync(o);
  ASSERT_TRUE(rest.ok()) << rest.message();
  EXPECT_EQ(stopped.written + rest.written, 10) << "nothing written twice";
  EXPECT_TRUE(ops::checkDrive(ops::toDriveRef(l.d.drive()), ops::CheckMode::Look).consistent());
}

// With the memory deleted and the tag rewritten, the path and frame count, and so the audio, stay
// the same. The plan adds nothing and reuses the one track.
TEST(Sync, TheMemoryLostTheTracksAreFoundByTheirAudio) {
  Library l;
  l.song("Album A/01.mp3", "One", 1);
  ASSERT_TRUE(l.sync(l.options({l.music})).ok());
  fs::remove(l.memory);
  // A second computer, or a lost memory: the same audio is the same recording.
  l.song("Album A/01.mp3", "One, retagged elsewhere", 1);
  ops::Workspace ws = l.load();
  const ops::SyncPlan plan = ops::planSync(ws, l.options({l.music}));
  EXPECT_TRUE(plan.add.empty());
  EXPECT_EQ(plan.reused, 1);
}

TEST(Sync, APlanThatDoesNotFitIsRefusedUnlessFill) {
  Library l;
  // On a 1 MB tmpfs, three songs of 1000 frames at about 417 kB each do not fit, but two do.
  const testsupport::Tmpfs small(l.d.root(), "size=1M");
  if (!small.ok()) GTEST_SKIP() << "no tmpfs here: " << small.why();
  // The tmpfs mounted over the root hides the H2.PL the constructor wrote, so it is written again.
  l.d.put("H2.PL", "0\n");
  for (int n = 1; n <= 3; ++n)
    l.song("Album A/0" + std::to_string(n) + ".mp3", "Song", n, 1000);  // 417 kB each
  ops::SyncOptions o = l.options({l.music});
  ops::Workspace ws = l.load();
  const ops::SyncPlan refused = ops::planSync(ws, o);
  EXPECT_FALSE(refused.ok());
  EXPECT_GT(refused.shortBy, 0);
  EXPECT_NE(refused.error.find("--fill"), std::string::npos) << refused.error;
  // Without fill, applySync writes nothing and leaves the index at its count of 0.
  EXPECT_EQ(ops::applySync(ws, o).written, 0);
  EXPECT_EQ(l.d.get("H2.PL"), "0\n");

  // With fill, two songs fit and the third is listed in leftOut.
  o.fill = true;
  const ops::SyncReport filled = ops::applySync(ws, o);
  EXPECT_TRUE(filled.ok()) << filled.message();
  EXPECT_EQ(filled.written, 2);
  EXPECT_EQ(filled.plan.leftOut.size(), 1U);
}

// A file holding only a conversions table and no user_version is opened as the first version.
// Opening it migrates it to version 3 while keeping the s-to-m conversion, and track records are
// kept per player key.
TEST(SyncMemory, AFirstVersionFileIsMigratedAndKeepsItsConversions) {
  const testsupport::TempDir dir;
  const fs::path file = dir.path() / "sync.sqlite";
  {
    platform::SqliteDb old(file);
    ASSERT_TRUE(
        old.run("CREATE TABLE conversions (source_digest TEXT NOT NULL, mp3_digest TEXT NOT NULL, "
                "PRIMARY KEY (source_digest, mp3_digest)) WITHOUT ROWID"));
    ASSERT_TRUE(old.run("INSERT INTO conversions VALUES ('s', 'm')"));
  }
  ops::SyncMemory memory(file);
  EXPECT_EQ(memory.mp3sOf("s"), std::vector<std::string>{"m"});
  // A track stored under the key "player" must not show under "other".
  ASSERT_TRUE(memory.rememberTrack("player", {"TRACK001.MP3", "/a.mp3", 1, 2, "", "", ""}));
  ASSERT_EQ(memory.tracksOf("player").size(), 1U);
  EXPECT_TRUE(memory.tracksOf("other").empty()) << "each player its own";
  platform::SqliteDb check(file);
  std::vector<std::string> version;
  // run's third argument collects result values, here the single user_version row.
  ASSERT_TRUE(check.run("PRAGMA user_version", {}, &version));
  EXPECT_EQ(version, std::vector<std::string>{"3"});
}

// A version 2 synced_lists table has no name column. listsOf returns the playlist file with an
// empty name, and rememberList then stores a name for it.
TEST(SyncMemory, ASecondVersionFileKeepsItsListsWithoutANameToCheck) {
  const testsupport::TempDir dir;
  const fs::path file = dir.path() / "sync.sqlite";
  {
    platform::SqliteDb old(file);
    ASSERT_TRUE(
        old.run("CREATE TABLE synced_lists (player TEXT NOT NULL, list TEXT NOT NULL, "
                "playlist TEXT NOT NULL, PRIMARY KEY (player, list)) WITHOUT ROWID"));
    ASSERT_TRUE(old.run("INSERT INTO synced_lists VALUES ('p', '/mix.m3u', 'LIST001.PL')"));
    ASSERT_TRUE(old.run("PRAGMA user_version = 2"));
  }
  ops::SyncMemory memory(file);
  const auto lists = memory.listsOf("p");
  ASSERT_EQ(lists.size(), 1U);
  EXPECT_EQ(lists.at("/mix.m3u").file, "LIST001.PL");
  EXPECT_EQ(lists.at("/mix.m3u").name, "");
  ASSERT_TRUE(memory.rememberList("p", "/mix.m3u", {"LIST001.PL", "Mix"}));
  EXPECT_EQ(memory.listsOf("p").at("/mix.m3u").name, "Mix");
}

}  // namespace
