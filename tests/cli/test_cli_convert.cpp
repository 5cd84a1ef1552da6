// trackdeck-cli add with files of other formats: converted through the
// loaded module into MP3s on the player, tags carried, nothing left behind.
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/convert/audiofixtures.h"
#include "tests/support/clirun.h"
#include "tests/support/scopedtmpdir.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

using testsupport::CliResult;

using testsupport::ScopedTmpdir;

TEST(CliConvert, AddConvertsOtherFormatsAndRefusesWhatIsNoAudio) {
  const testsupport::TempDir tmp;
  const fs::path player = tmp.path() / "player";
  fs::create_directories(player);
  fs::create_directories(tmp.path() / "pc");
  // The emptiness checks on this folder at the end are how the test sees scratch files left behind
  // by the conversion.
  const ScopedTmpdir hosttemp(tmp.path() / "hosttemp");
  const fs::path flac = tmp.path() / "pc" / "tone.flac";
  const fs::path ogg = tmp.path() / "pc" / "tone.ogg";
  fs::copy_file(convertfixtures::fixture("tone_flac_s44_cover.flac"), flac);
  fs::copy_file(convertfixtures::fixture("tone_vorbis_m48.ogg"), ogg);
  const fs::path text = tmp.path() / "pc" / "notes.txt";
  testsupport::writeFile(text, "not music at all\n");

  // The text file sits between the two audio files, and the Ogg file still becomes TRACK002, so
  // track numbers follow only the accepted files.
  const CliResult add = testsupport::runCli(
      {"add", "--init", player.string(), flac.string(), text.string(), ogg.string()}, tmp.path());
  // The status is 1 even though two files were added, because one file was refused.
  EXPECT_EQ(add.status, 1) << "a refused file fails the command";
  EXPECT_NE(add.err.find(text.string() + ": not an audio file"), std::string::npos) << add.err;
  EXPECT_NE(add.out.find("TRACK001.MP3 <- " + flac.string()), std::string::npos) << add.out;
  EXPECT_NE(add.out.find("TRACK002.MP3 <- " + ogg.string()), std::string::npos) << add.out;

  EXPECT_EQ(testsupport::readFile(player / "H2.PL"), "2\nTRACK001.MP3\nTRACK002.MP3\n");
  for (const char* name : {"TRACK001.MP3", "TRACK002.MP3"}) {
    const CliResult info =
        testsupport::runCli({"info", "--json", (player / "MUSIC" / name).string()}, tmp.path());
    ASSERT_EQ(info.status, 0) << name << ": " << info.err;
    EXPECT_NE(info.out.find("\"valid\": true"), std::string::npos) << name << ": " << info.out;
    EXPECT_NE(info.out.find("\"layer\": \"Layer III\""), std::string::npos) << name;
    // Each converted track also gets a 1024-byte label file under INFO.
    EXPECT_EQ(fs::file_size(player / "INFO" / name), 1024U) << name << ": its label";
  }
  const CliResult ls = testsupport::runCli({"ls", "--json", player.string()}, tmp.path());
  ASSERT_EQ(ls.status, 0) << ls.err;
  // The titles of the first two audio fixtures appear in the listing, which shows that the tags
  // came through the conversion.
  EXPECT_NE(ls.out.find(convertfixtures::kAudioFixtures[0].title), std::string::npos) << ls.out;
  EXPECT_NE(ls.out.find(convertfixtures::kAudioFixtures[1].title), std::string::npos) << ls.out;

  // The sync memory (scratch/data) carries what the FLAC became into the next run.
  const CliResult again = testsupport::runCli({"add", player.string(), flac.string()}, tmp.path());
  EXPECT_EQ(again.status, 1) << "a file left out";
  EXPECT_EQ(again.err, "trackdeck-cli add: left out, already on the player as TRACK001.MP3: " +
                           flac.string() + "\n");
  EXPECT_EQ(testsupport::readFile(player / "H2.PL"), "2\nTRACK001.MP3\nTRACK002.MP3\n");
  EXPECT_TRUE(hosttemp.empty()) << convertfixtures::listing(tmp.path() / "hosttemp");
}

// Closing the terminal (SIGHUP) or a polite kill (SIGTERM) during the
// conversion stops the add as Ctrl-C does: its scratch folder goes with it.
TEST(CliConvert, HangupAndTerminateLeaveNoScratchFolder) {
  // Each signal gets a fresh temporary folder and player, so the cleanup is checked separately for
  // each one.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const testsupport::TempDir tmp;
    const fs::path player = tmp.path() / "player";
    fs::create_directories(player);
    const fs::path scratch = tmp.path() / "hosttemp";
    const ScopedTmpdir hosttemp(scratch);
    // Copies of one file are one recording: --copy-duplicates keeps them all converting.
    std::vector<std::string> args = {"add", "--init", "--copy-duplicates", player.string()};
    // Twelve copies keep the conversion running long enough for the signal to arrive while work is
    // under way.
    for (int i = 0; i < 12; ++i) {
      const fs::path copy = tmp.path() / "pc" / ("tone" + std::to_string(i) + ".flac");
      fs::create_directories(copy.parent_path());
      fs::copy_file(convertfixtures::fixture("tone_flac_s44_cover.flac"), copy);
      args.push_back(copy.string());
    }
    bool seen = false;
    // The predicate latches `seen` once the scratch folder becomes non-empty, so it stays true
    // after the folder has been emptied again.
    const CliResult add = testsupport::runCliSignalled(
        args, tmp.path(), signal, [&] { return seen = seen || !hosttemp.empty(); });
    ASSERT_TRUE(seen) << "the conversion was never under way";
    // All three signals, not only SIGINT, must end the add with status 130.
    EXPECT_EQ(add.status, 130) << add.err;
    EXPECT_TRUE(hosttemp.empty()) << convertfixtures::listing(scratch);
    // Either no index exists, or it holds only the empty "0\n" index, so no converted track was
    // recorded.
    EXPECT_FALSE(fs::exists(player / "H2.PL") && testsupport::readFile(player / "H2.PL") != "0\n")
        << "a cancelled conversion writes nothing";
  }
}

// A folder of FLAC and Ogg files with its M3U8 list: onto the player as a
// playlist in one command, not copied again by a second import, and back off
// the player under its names by export.
TEST(CliConvert, ALibraryFolderGoesOnAsAPlaylistAndComesBackByExport) {
  const testsupport::TempDir tmp;
  const fs::path player = tmp.path() / "player";
  const fs::path album = tmp.path() / "library" / "album";
  fs::create_directories(player);
  fs::create_directories(album);
  const ScopedTmpdir hosttemp(tmp.path() / "hosttemp");
  fs::copy_file(convertfixtures::fixture("tone_flac_s44_cover.flac"), album / "01.flac");
  fs::copy_file(convertfixtures::fixture("tone_vorbis_m48.ogg"), album / "02.ogg");
  // The list puts 02.ogg first, so TRACK001 is the Ogg file, as the samplerate check on TRACK001
  // below relies on.
  testsupport::writeFile(album / "Album.m3u8", "#EXTM3U\n02.ogg\n01.flac\n");
  const auto run = [&](const std::vector<std::string>& args) {
    return testsupport::runCli(args, tmp.path());
  };

  const CliResult first =
      run({"playlist", "import", "--init", player.string(), (album / "Album.m3u8").string()});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "Playlist 1 \"Album\": 2 tracks, 2 written, 0 already on the player\n");
  EXPECT_EQ(testsupport::readFile(player / "PLAYLIST" / "LIST001.PL"),
            "2\nTRACK001.MP3\nTRACK002.MP3\n");
  const CliResult info = run({"info", "--json", (player / "MUSIC" / "TRACK001.MP3").string()});
  EXPECT_NE(info.out.find("\"samplerate\": 44100"), std::string::npos)
      << "the Ogg file: " << info.out;

  // The second import under the name "Again" creates playlist 2, writes no track, and leaves the
  // index as it was.
  const CliResult again =
      run({"playlist", "import", player.string(), (album / "Album.m3u8").string(), "Again"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "Playlist 2 \"Again\": 2 tracks, 0 written, 2 already on the player\n");
  EXPECT_EQ(testsupport::readFile(player / "H2.PL"), "2\nTRACK001.MP3\nTRACK002.MP3\n");

  const fs::path back = tmp.path() / "back";
  // The exported track's path is built from the Ogg fixture's artist, album and title tags.
  const CliResult exported = run({"export", player.string(), back.string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const auto& ogg = convertfixtures::kAudioFixtures[1];
  EXPECT_TRUE(fs::exists(back / ogg.artist / ogg.album / (std::string("07 ") + ogg.title + ".mp3")))
      << exported.out;
  // The playlist comes back beside the tracks under its own name, Album.m3u8.
  EXPECT_TRUE(fs::exists(back / "Album.m3u8"));
  EXPECT_TRUE(hosttemp.empty()) << convertfixtures::listing(tmp.path() / "hosttemp");
}

}  // namespace
