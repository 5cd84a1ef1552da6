// The player's index files (track index, root list, playlist files) and numbering.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Drive;
}

namespace device {

// Device paths of the layout, from the drive's root.
inline constexpr char kTrackIndexPath[] = "\\H2.PL";
inline constexpr char kRootListPath[] = "\\ROOT.PL";
inline constexpr char kMusicFolder[] = ":\\MUSIC\\";
inline constexpr char kInfoFolder[] = ":\\INFO\\";
inline constexpr char kPlaylistFolder[] = ":\\PLAYLIST\\";
inline constexpr char kTrackPattern[] = "%sTRACK%03d.MP3";
inline constexpr char kPlaylistPattern[] = "%sLIST%03d.PL";
inline constexpr char kNoFreeName[] = "dameda";

// "N\n" then one "name\n" per name.
[[nodiscard]] std::string encodeTrackIndex(const std::vector<std::string>& names);
[[nodiscard]] std::string encodePlaylistFile(const std::vector<std::string>& entries);
// "N,N\n" then one "\name\n" per playlist file name.
[[nodiscard]] std::string encodeRootList(const std::vector<std::string>& fileNames);

enum class IndexKind {
  TrackIndex,  // count; each line loses its last character
  RootList,    // count cut at its first comma; lines as TrackIndex
  Playlist,    // count; each line loses every CR and LF at its end
};

// Lines are read 99 bytes at a time (98 characters and a terminator), the
// count as a C decimal integer. A file that ends before its count stops there.
[[nodiscard]] std::vector<std::string> decodeIndex(std::string_view bytes, IndexKind kind);

// Lowest free name of the pattern in the folder (":\MUSIC\" or ":\PLAYLIST\"),
// any directory entry counting as taken, case-insensitively; "dameda" when
// 1 to 999 are all taken or the drive is invalid.
[[nodiscard]] std::string FindFreeFileName(const platform::Drive& drive, std::string_view folder,
                                           std::string_view pattern);

// Writes an index file at the device path (from the root, e.g. "\H2.PL")
// under a temporary name and renames it over the old one. False, and the old
// file as it was, on failure.
[[nodiscard]] bool writeIndexFile(const platform::Drive& drive, std::string_view devicePath,
                                  std::string_view bytes);
// Reads and decodes an index file; nullopt-like empty result when it does not open
// (opened reports whether it did).
[[nodiscard]] std::vector<std::string> readIndexFile(const platform::Drive& drive,
                                                     std::string_view devicePath, IndexKind kind,
                                                     bool* opened = nullptr);

}  // namespace device
