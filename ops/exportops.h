// Export: the player's tracks copied to a folder of the PC under readable names, its playlists as
// M3U8.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/driveidentity.h"
#include "ops/vocabulary.h"

namespace ops {

struct ExportRequest {
  std::filesystem::path target;  // the host folder; made when missing
  // Stored names (as the track index spells them) to export; nullopt: every track.
  std::optional<std::vector<std::string>> only;
  TagSettings tags;  // how the names are read from the tags
  // The drive the names were read from; unknown: the drive as it is now.
  DriveIdentity expected;
  // How long a write of this tool holding the drive is waited for.
  std::chrono::milliseconds wait{10000};
};

// done of count files, copied of total bytes; false cancels.
using ExportProgress =
    std::function<bool(int done, int count, std::int64_t copied, std::int64_t total)>;

// error: why the export stopped (the system's reason).
struct ExportReport : Outcome {
  std::filesystem::path target;
  int count = 0;         // tracks to copy
  int exported = 0;      // tracks copied, or found there from an earlier export
  int alreadyThere = 0;  // of those, files of identical content already in the folder
  int playlists = 0;
  int missingTracks = 0;   // named by the track index, but no file on the player
  int skippedEntries = 0;  // playlist entries whose file is missing on the player
  bool cancelled = false;

  // One summary line, with what was left out or why it stopped.
  [[nodiscard]] std::string message() const;
};

// Copies the stored tracks (all, or request.only) to target/Artist/Album/NN
// Title.mp3 from their tags, and writes each playlist as target/NAME.m3u8 of
// the exported files, in its order. Reads the drive afresh under a shared
// lock and writes nothing to it. Exporting again resumes: a file of the same
// name (or " (n)" of it) with identical content counts as exported, a list an
// earlier export wrote for the playlist is updated in place, and an earlier
// run's temporaries go. Never replaces a file of the user's in the target: a
// taken name gets " (2)", " (3)" ... Each copy goes to a hidden temporary name and
// is renamed once flushed, so a failure or cancel leaves no partial file; it
// stops the export with the reason, and no playlist is written.
[[nodiscard]] ExportReport exportTracks(const DriveRef& drive, const ExportRequest& request,
                                        const ExportProgress& progress = {});

// A name from the drive (UTF-8, untrusted) as one safe file-name component:
// invalid UTF-8 and characters FAT, exFAT or NTFS refuse (\ / : * ? " < > |)
// become "_", control characters a space; leading dots, and spaces and dots
// at either end, go; at most maxBytes, whole characters only; a Windows
// device name (CON, LPT1 ...) gets "_". fallback when nothing is left.
[[nodiscard]] std::string safeFileName(std::string_view utf8, std::string_view fallback,
                                       std::size_t maxBytes = 120);

}  // namespace ops
