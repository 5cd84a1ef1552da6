// The practice player: a player's drive in a folder of this computer, filled
// with short generated tracks, to try every command without a player.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ops/vocabulary.h"

namespace ops {

// $XDG_DATA_HOME/trackdeck/practice-player (~/.local/share/... when unset).
[[nodiscard]] std::filesystem::path practicePlayerFolder();

// The folder holds a practice player (made, or being made): only then may it be made afresh.
[[nodiscard]] bool isPracticePlayer(const std::filesystem::path& folder);

// The name the drive box gives a practice player.
inline constexpr char kPracticeVolumeName[] = "PRACTICE";

enum class Practice {
  MakeOrReuse,  // one already made is kept as it is
  Afresh,       // what a practice player holds is removed and made again
};

// error: why no practice player is there (and nothing of the folder was removed).
struct PracticeReport : Outcome {
  std::filesystem::path folder;
  bool made = false;  // false: the one there was reused
  int tracks = 0;
  std::vector<std::string> playlists;  // their names, UTF-8

  // "Made a practice player in /path: 12 tracks, 2 playlists (お気に入り, ...)."
  [[nodiscard]] std::string summary() const;
};

// Makes a practice player in the folder, or reuses the one there. A dozen
// tracks of a few seconds are generated and converted to MP3 as any file
// added would be, tagged in Latin with accents, Japanese and Cyrillic (one
// tagged ID3v2.4 UTF-8), then written through the normal write with labels
// drawn in labels; two playlists follow. Only a missing or empty folder, or a
// practice player, is used: any other folder is refused untouched. Afresh
// removes only the layout's files and folders, never anything else there.
[[nodiscard]] PracticeReport preparePracticePlayer(const std::filesystem::path& folder,
                                                   Practice how, const LabelSettings& labels);

}  // namespace ops
