// The drive log as the operations leave it: refusals with their reason, nothing for what changed
// nothing, and no entry a name from outside could forge.
#include "ops/drivelog.h"
#include "ops/workspacestate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ops/drivecheck.h"
#include "ops/playlistops.h"
#include "ops/trackops.h"
#include "ops/writesession.h"
#include "platform/drivetable.h"
#include "tests/metadata/mp3bytes.h"
#include "tests/playlists/playerdrive.h"
#include "tests/support/scopedenv.h"
#include "tracks/trackwriter.h"

namespace {

namespace fs = std::filesystem;
using playlisttest::PlayerDrive;

// A drive and a log of its own in the drive's temporary folder.
struct Logged {
  PlayerDrive d;
  testsupport::ScopedEnv state{"XDG_STATE_HOME", (d.outside() / "state").string()};

  [[nodiscard]] std::string log() const { return testsupport::readFile(ops::driveLogFile()); }
  void add(ops::Workspace& ws, const std::string& name) const {
    const fs::path song = d.outside() / name;
    testsupport::writeFile(song, mp3bytes::id3v1(name) + mp3bytes::recording(3, name));
    ASSERT_EQ(ops::addFiles(ws, {song.string()}).added, 1);
  }
};

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(DriveLog, LivesInTheStateFolder) {
  const Logged l;
  EXPECT_EQ(ops::driveLogFile(), l.d.outside() / "state" / "trackdeck" / "trackdeck.log");
  const testsupport::ScopedEnv relative("XDG_STATE_HOME", "relative/state");
  const testsupport::ScopedEnv home("HOME", "/home/someone");
  EXPECT_EQ(ops::driveLogFile(), "/home/someone/.local/state/trackdeck/trackdeck.log");
}

TEST(DriveLog, ARefusedWriteIsLoggedWithItsReason) {
  const Logged l;
  ops::Workspace ws = ops::loadWorkspace(l.d.drive());
  l.add(ws, "song.mp3");
  ASSERT_EQ(ops::writeTracks(ws, {}).error, ops::kNoLayout);
  const std::string log = l.log();
  EXPECT_TRUE(has(log, std::string(1, l.d.drive().letter()) + ": " + l.d.root().string() +
                           "  add/write\n    refused: " + ops::kNoLayout + "\n"))
      << log;
  EXPECT_TRUE(fs::is_empty(l.d.root())) << "the log is never on the drive";
}

TEST(DriveLog, WhatChangesNothingOnTheDriveLeavesNoEntry) {
  const Logged l;
  l.d.put("H2.PL", "0\n");
  l.d.put("ROOT.PL", "0\n");
  ops::Workspace ws = ops::loadWorkspace(l.d.drive());
  EXPECT_FALSE(ops::movePlaylist(ws, ops::Direction::Up).driveChanged);  // no playlist to move
  EXPECT_TRUE(ops::checkDrive(ops::toDriveRef(l.d.drive()), ops::CheckMode::Look, {}).consistent());
  l.add(ws, "song.mp3");
  ws.tracks.back().selected = true;
  EXPECT_EQ(ops::killRows(ws, ops::List::Tracks).removed, 1);  // a pending row leaves the list only
  EXPECT_EQ(l.log(), "");

  EXPECT_TRUE(
      ops::checkDrive(ops::toDriveRef(l.d.drive()), ops::CheckMode::Repair, {}).consistent());
  EXPECT_TRUE(has(l.log(), "  check --repair\n    0 found, 0 repaired\n")) << l.log();
}

TEST(DriveLog, ACommandRefusedBeforeItStartsIsLogged) {
  const Logged l;  // a folder without a player's layout
  const ops::HeldWorkspace held =
      ops::lockAndLoad(ops::toDriveRef(l.d.drive()), ops::Layout::Existing);
  ASSERT_EQ(held.ws, nullptr);
  EXPECT_EQ(held.outcome.error, ops::kNoLayout);
  EXPECT_TRUE(
      has(l.log(), "  open for a change\n    refused: " + std::string(ops::kNoLayout) + "\n"))
      << l.log();
}

TEST(DriveLog, ANameWithALineBreakStaysOnItsLine) {
  const Logged l;
  l.d.put("H2.PL", "0\n");
  ops::Workspace ws = ops::loadWorkspace(l.d.drive());
  l.add(ws, "forged\n2026-01-01 00:00:00 +0000  e: /  eject.mp3");
  fs::remove(l.d.outside() / "forged\n2026-01-01 00:00:00 +0000  e: /  eject.mp3");
  EXPECT_NE(ops::writeTracks(ws, {}).message(), "");
  const std::string log = l.log();
  // Only an entry's first line starts at the margin: the name's second half stays indented.
  EXPECT_FALSE(has(log, "\n2026-01-01")) << log;
  EXPECT_TRUE(has(log, "\n    2026-01-01")) << log;
}

}  // namespace
