// A playlist's name as typed and as stored: transliterated where the code page
// lacks letters, "?" in classic mode, and back as stored from a fresh read.
#include <gtest/gtest.h>

#include <string>

#include "ops/playlistops.h"
#include "ops/workspacestate.h"
#include "tests/playlists/playerdrive.h"

namespace {

using playlisttest::PlayerDrive;

TEST(PlaylistName, StoredForm) {
  struct Row {
    const char* name;
    std::string typed;
    bool unicode;
    std::string stored;
    bool whole;
    bool storableAsIs;
  };
  // Only its code page is used; each row supplies its own unicode flag.
  const ops::TagSettings unicode{true, "CP932"};
  // In the cut row the typed name is 80 characters; transliteration turns the first into two,
  // giving 81, and the stored form keeps 80.
  const Row rows[] = {
      {"accent transliterated", "Fr\xC3\xA5n PLS", true, "Fran PLS", false, true},
      {"classic keeps \"?\"", "Fr\xC3\xA5n PLS", false, "Fr?n PLS", false, false},
      {"no spelling for a note", "Caf\xC3\xA9 \xE2\x99\xAB", true, "Cafe ?", false, false},
      {"Japanese whole", "\xE6\x9D\xB1\xE4\xBA\xAC", true, "\x93\x8C\x8B\x9E", true, true},
      {"wave dash the code page maps", "\xE3\x80\x9C", true, "\x81\x60", true, true},
      {"transliterated, then cut to the field", "\xC3\x9F" + std::string(79, 'x'), true,
       "ss" + std::string(78, 'x'), false, false},
      {"line break taken out",
       "Stra\xC3\x9F"
       "e\nMix",
       true, "Strasse Mix", false, false},
  };
  for (const Row& row : rows) {
    const ops::PlaylistName name = ops::playlistNameFor(row.typed, {row.unicode, unicode.codePage});
    EXPECT_EQ(name.stored, row.stored) << row.name;
    EXPECT_EQ(name.whole(), row.whole) << row.name;
    EXPECT_EQ(name.storableAsIs(), row.storableAsIs) << row.name;
    // A problem text is present exactly when the name was not stored whole.
    EXPECT_EQ(name.problem.empty(), row.whole) << row.name;
  }
}

// What New and Replace store is what the drive reads back.
TEST(PlaylistName, RoundTripsThroughTheDrive) {
  PlayerDrive d;
  d.put("H2.PL", "0\n");
  d.put("ROOT.PL", "0\n");
  ops::Workspace ws = ops::loadWorkspace(d.drive());
  // Default tag settings; the two stored forms checked below are what these settings give.
  const ops::TagSettings tags;
  ASSERT_TRUE(
      ops::createPlaylist(ws, ops::playlistNameFor("\xC3\x86r\xC3\xB8", tags).stored, {}).ok());
  // The name is read back through a newly loaded workspace, so it comes from the drive rather than
  // from the workspace that wrote it.
  EXPECT_EQ(ops::playlistsOf(ops::loadWorkspace(d.drive())).at(0).name, "AEro");

  ops::Workspace again = ops::loadWorkspace(d.drive());
  // Selects the playlist just made, the first, so replacePlaylistName acts on it.
  ops::choosePlaylist(again, 0);
  // 서울: Hangul in Latin letters.
  ASSERT_TRUE(ops::replacePlaylistName(
                  again, ops::playlistNameFor("\xEC\x84\x9C\xEC\x9A\xB8 Mix", tags).stored, {})
                  .ok());
  EXPECT_EQ(ops::playlistsOf(ops::loadWorkspace(d.drive())).at(0).name, "seoul Mix");
  // Ten bytes at offset 192 of the playlist's info file hold the nine-character name and a zero
  // byte after it.
  EXPECT_EQ(d.get("PLAYLIST/LIST001.inf").substr(192, 10), std::string("seoul Mix\0", 10));
}

}  // namespace
