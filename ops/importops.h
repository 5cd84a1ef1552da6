// Playlist import: a list of the PC's music players becomes a playlist of the player, in one go.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ops/trackops.h"
#include "ops/vocabulary.h"
#include "ops/workspace.h"

namespace ops {

struct ImportOptions {
  std::string name;  // the playlist's name; empty: the list's own (importName)
  TagSettings tags = {};
  bool copyDuplicates = false;  // copy a recording the player holds already once more
  LabelSettings label;          // label format and font of the tracks and the playlist
  ConvertSettings convert;      // how files of other formats become MP3s
  Layout layout = Layout::Existing;
  DriveEntries drives;  // the drive table, for list lines naming a drive's file
  // Store the name as the label can hold it ("?" for what CP932 lacks and has
  // no spelling for, cut to the field) instead of refusing it; for a caller
  // that asked the user. A name only transliterated is stored either way.
  bool acceptFittedName = false;
  WriteProgress progress;
  ConvertProgress converting;
};

// error: why no playlist was made; refused: files that are no track, or could
// not be written.
struct ImportReport : Outcome {
  bool created = false;
  int playlist = 0;              // the new playlist's number, from 1
  std::string name;              // its name as stored
  int entries = 0;               // entries of the new playlist
  int written = 0;               // tracks copied to the drive
  int reused = 0;                // tracks the player held already, listed again
  std::vector<Refusal> missing;  // entries that name no file on this computer
  bool cancelled = false;
  int dropped = 0;  // entries past the most a playlist holds, left out
  // Files converted with damaged parts skipped: "path: what" (they were written).
  std::vector<std::string> warnings;

  // One text naming the entries left out and, when no playlist was made, why;
  // empty when the whole list was imported.
  [[nodiscard]] std::string message() const;
};

// The file is a list the import reads (.m3u, .m3u8 or .pls, case aside).
[[nodiscard]] bool isImportableList(const std::filesystem::path& file);
// A list only the import takes (.m3u8 or .pls): an .m3u given to add is read as its files.
[[nodiscard]] bool isPlaylistOnlyList(const std::filesystem::path& file);

// The name a list's import gives its playlist (the file's name without its
// extension, UTF-8) unless another is given.
[[nodiscard]] std::string importName(const std::filesystem::path& list);

// Reads the M3U, M3U8 or PLS list, adds its tracks the player lacks, writes
// them, and makes a new playlist of the list's entries in its order (options.name,
// or the list's name when empty). The files are read and converted first,
// without the drive's lock (a source may read slowly, or never); the writes
// and the playlist then go under one hold of it. Only the first 999 entries
// are taken, the most a playlist holds (dropped counts the rest). Refused with nothing written:
// lists with unwritten changes, a list that does not read, a name the label cannot store, a full
// catalogue, a list none of whose entries is a track here, tracks the drive has no room for. A
// track the player holds already is listed, not copied again, unless copyDuplicates.
ImportReport importPlaylist(Workspace& ws, const std::filesystem::path& list,
                            const ImportOptions& options);

}  // namespace ops
