// The player's index files (track index, root list, playlist files) and numbering.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Drive;
class Medium;
}  // namespace platform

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
// The most lines the player reads from an index file, whatever its count says.
inline constexpr int kMaxIndexRows = 999;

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

// Lines are read at most 99 bytes at a time (a longer line goes on as the
// next one), the count as a C decimal integer, and at most kMaxIndexRows of
// them whatever the count. A file that ends before its count stops there.
[[nodiscard]] std::vector<std::string> decodeIndex(std::string_view bytes, IndexKind kind);

// Free names of the pattern in one folder, from one listing of it: a batch of
// new files takes them one after another without listing the folder again.
class FreeFileNames {
 public:
  // Taken: every entry of the folder (case aside) and the names in alsoTaken.
  // An invalid drive or a folder that does not resolve has no free name.
  FreeFileNames(const platform::Drive& drive, std::string_view folder, std::string_view pattern,
                const std::vector<std::string>& alsoTaken);

  // The lowest free name, from now on counted as taken; "dameda" when none is left.
  [[nodiscard]] std::string take();
  // A name another program took meanwhile.
  void markTaken(const std::string& name);

 private:
  std::string pattern_;
  std::set<std::string> taken_;  // ASCII case folded
  bool usable_ = false;
  int next_;
};

// Lowest free name of the pattern in the folder (":\MUSIC\" or ":\PLAYLIST\"),
// any directory entry counting as taken, case-insensitively; "dameda" when
// 1 to 999 are all taken or the drive is invalid.
[[nodiscard]] std::string FindFreeFileName(const platform::Drive& drive, std::string_view folder,
                                           std::string_view pattern);
// The same, with the names in alsoTaken (case aside) taken as well: a name an
// index or a list still holds must not be given to a second file even when
// its file has gone from the drive.
[[nodiscard]] std::string FindFreeFileName(const platform::Drive& drive, std::string_view folder,
                                           std::string_view pattern,
                                           const std::vector<std::string>& alsoTaken);

// Writes an index file at the device path (from the root, e.g. "\H2.PL")
// under a temporary name and renames it over the old one. False, and the old
// file as it was, on failure.
[[nodiscard]] bool writeIndexFile(const platform::Drive& drive, std::string_view devicePath,
                                  std::string_view bytes, std::string* why = nullptr);
// The same through a medium: the new file flushed before its rename, the folder after.
[[nodiscard]] bool writeIndexFile(platform::Medium& medium, const platform::Drive& drive,
                                  std::string_view devicePath, std::string_view bytes,
                                  std::string* why = nullptr);
// The one writer of \H2.PL: the names encoded and written as writeIndexFile
// does. Every operation that changes the track index goes through it.
[[nodiscard]] bool writeTrackIndex(const platform::Drive& drive,
                                   const std::vector<std::string>& names,
                                   std::string* why = nullptr);
[[nodiscard]] bool writeTrackIndex(platform::Medium& medium, const platform::Drive& drive,
                                   const std::vector<std::string>& names,
                                   std::string* why = nullptr);
// Reads and decodes an index file; nullopt-like empty result when it does not open
// (opened reports whether it did).
[[nodiscard]] std::vector<std::string> readIndexFile(const platform::Drive& drive,
                                                     std::string_view devicePath, IndexKind kind,
                                                     bool* opened = nullptr);

}  // namespace device
