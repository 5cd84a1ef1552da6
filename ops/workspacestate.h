// The operations' own view of a workspace: the lower layers' lists, and what the drive's files said
// when read.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "metadata/tagoptions.h"
#include "ops/driveidentity.h"
#include "ops/workspace.h"
#include "platform/drive.h"
#include "platform/drivetable.h"
#include "playlists/catalogue.h"
#include "tracks/trackrow.h"
#include "tracks/trackwriter.h"

namespace ops {

class WriteSession;
struct TrackWriteReport;

// The index files as last read or written by this workspace: an operation
// compares them with the drive under its lock to see whether another program
// changed the drive meanwhile.
struct Snapshot {
  std::vector<std::string> trackIndex;  // \H2.PL
  std::vector<std::string> rootList;    // \ROOT.PL's lines
  playlists::PlaylistFiles playlists;   // every playlist file the root list names
};

// The lists belong to the drive they were read from, and to nothing else.
struct Workspace {
  platform::Drive drive;
  DriveIdentity identity;
  // Why \H2.PL exists but cannot be read; while set, nothing is written.
  std::string unreadable;
  Snapshot base;
  tracks::Rows tracks;  // the track list: stored rows and pending ones
  tracks::Rows view;    // the shown playlist
  playlists::Catalogue catalogue;
  // How the tracks' tags were read; every later read of a track of this
  // workspace (the shown playlist, rows another program added) reads alike.
  metadata::TagOptions tags;
  // A command holds the lock from its read to its last write, so what it read
  // stays true; the window takes it for each operation instead.
  std::shared_ptr<WriteSession> held;
  // The gain (dB) each stored track was written levelled with, by its name.
  std::map<std::string, double> levelled;

  [[nodiscard]] bool loaded() const { return drive.valid(); }
};

struct LoadOptions {
  bool summaries = true;  // read every stored track's tags and stream
  LoadProgress progress;
  metadata::TagOptions tags = {};  // how the summaries read the tags
};

// Reads the drive: the track list from \H2.PL, the catalogue from \ROOT.PL,
// the playlist files and labels, and the drive's identity. Nothing is written.
// An unreadable track index gives no rows and sets unreadable.
[[nodiscard]] Workspace loadWorkspace(const platform::Drive& drive,
                                      const LoadOptions& options = {});

// Locks the drive, then reads it (without track summaries) for a command that
// writes. nullopt with the reason when the drive cannot be locked or is not a
// player (unless init).
[[nodiscard]] std::optional<Workspace> lockAndRead(const platform::Drive& drive, bool init,
                                                   std::string& why);

// The lock an operation on the workspace writes under: the one a command
// holds, or a new one taken on the drive the workspace was read from. nullptr
// with the reason when the drive cannot be written (an index that does not
// read, busy, gone, another drive, not a player unless init).
[[nodiscard]] std::shared_ptr<WriteSession> lockFor(const Workspace& ws, bool init,
                                                    std::string& why);

// \H2.PL as it is now, read under the lock; nullopt with the reason when it
// exists but cannot be read.
[[nodiscard]] std::optional<std::vector<std::string>> currentTrackIndex(const Workspace& ws,
                                                                        std::string& why);

// The captions of the stored rows, in list order.
[[nodiscard]] std::vector<std::string> storedNames(const tracks::Rows& rows);

// Between the front ends' words and the lower layers'.
[[nodiscard]] platform::Drive toDrive(const DriveRef& drive);
[[nodiscard]] DriveRef toDriveRef(const platform::Drive& drive);
[[nodiscard]] metadata::TagOptions toTagOptions(const TagSettings& tags);
[[nodiscard]] platform::DriveTable toDriveTable(const DriveEntries& drives);
[[nodiscard]] convert::ConvertOptions toConvertOptions(const ConvertSettings& convert);
[[nodiscard]] tracks::WriteOptions toWriteOptions(const LabelSettings& label,
                                                  const ConvertSettings& convert = {});
[[nodiscard]] device::LabelFont toLabelFont(const LabelFont& font);
// The lower layers' write report into an operation's.
void takeWriteReport(TrackWriteReport& report, const tracks::WriteReport& written);
[[nodiscard]] tracks::Rows& rowsOf(Workspace& ws, List list);
[[nodiscard]] const tracks::Rows& rowsOf(const Workspace& ws, List list);

}  // namespace ops
