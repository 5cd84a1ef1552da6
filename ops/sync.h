// Sync: the player follows folders and lists of this computer, with a plan first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ops/vocabulary.h"
#include "ops/workspace.h"

namespace ops {

struct SyncOptions {
  // Folders (their audio files, below them too) and lists (M3U, M3U8, PLS).
  std::vector<std::filesystem::path> sources;
  bool removeUnwanted = false;  // remove what sync put there and no source wants any more
  bool fill = false;            // add in the sources' order until the player is full
  bool reconvert = false;       // replace converted tracks made with other settings
  TagSettings tags;
  LabelSettings label;
  ConvertSettings convert;
  DriveEntries drives;  // for list lines naming a drive's file
  WriteProgress progress;
  ConvertProgress converting;
  std::filesystem::path memory;  // the sync memory file; empty: the user's own
};

// One file of the plan: a source to add or to replace a track with, or a
// track to remove.
struct PlannedTrack {
  std::string source;      // the path on this computer; empty for a removal
  std::string name;        // the track it replaces or removes (TRACKnnn.MP3); empty for an addition
  std::int64_t bytes = 0;  // what it takes on the player (an estimate for a conversion)
  bool convert = false;
};

struct PlannedPlaylist {
  enum class Action { Create, Update, Keep, Remove };
  Action action = Action::Keep;
  std::string list;  // the list on this computer
  std::string name;  // the playlist's name
  std::string file;  // LISTnnn.PL; empty until created
  int entries = 0;   // entries after the sync
};

// What carrying a plan out needs besides what it tells: the operations' own.
struct SyncWork;

// What a sync will do; a dry run stops here. error: why it cannot run (the
// player is too small, say, without fill).
struct SyncPlan : Outcome {
  std::vector<PlannedTrack> add;
  std::vector<PlannedTrack> replace;
  std::vector<PlannedTrack> remove;
  int reused = 0;                    // sources the player holds already
  std::vector<std::string> kept;     // tracks no source wants, not put there by sync
  std::vector<std::string> leftOut;  // sources fill could not fit
  std::vector<Refusal> missing;      // list entries that name no file here
  std::vector<PlannedPlaylist> playlists;
  std::int64_t bytesIn = 0;     // to be written to the player
  std::int64_t bytesOut = 0;    // to be freed on it
  std::int64_t freeAfter = -1;  // -1: the drive does not say
  std::int64_t shortBy = 0;     // what the player lacks, when it does not fit

  std::shared_ptr<const SyncWork> work;

  [[nodiscard]] bool changesNothing() const;
};

// The plan for the sources against the drive as it is. Nothing is written,
// anywhere: the memory is only read.
[[nodiscard]] SyncPlan planSync(Workspace& ws, const SyncOptions& options);

struct SyncReport : Outcome {
  SyncPlan plan;
  int written = 0;
  int replaced = 0;
  int removed = 0;
  bool cancelled = false;
  std::vector<std::string> warnings;  // files converted with faults, written all the same

  // One plain text for the user of what failed or was left out; empty when all went well.
  [[nodiscard]] std::string message() const;
};

// Carries out the plan planSync made on this workspace, so that what was
// shown is what is done (without one, it plans first), under the drive's
// lock: removals first
// (playlists, then tracks), then replacements in place, then the new tracks
// in the sources' order, then the playlists. Each step is one the player can
// be pulled in: every batch written stays, and the next sync goes on from it.
[[nodiscard]] SyncReport applySync(Workspace& ws, const SyncOptions& options,
                                   const SyncPlan* planned = nullptr);

// The key the memory knows the drive's player by: its volume's UUID where the
// system tells it, else its root folder.
[[nodiscard]] std::string playerKey(const DriveRef& drive);

}  // namespace ops
