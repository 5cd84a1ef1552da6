// The playlist catalogue: names, playlist files, entries and the shown playlist, slot by slot.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Drive;
class DriveFolder;
}  // namespace platform
namespace device {
struct LabelFont;
}

namespace playlists {

inline constexpr int MaxPlaylists = 16;

// Slot i belongs to catalogue row i: names[i], PlaylistPath[i] and
// PlaylistEntries[i] describe one playlist, and every operation moves them
// (and ShownPlaylist) together. Slots at or beyond names.size() are not in use.
struct Catalogue {
  std::vector<std::string> names;  // catalogue rows, CP932
  // Device paths of the playlist files ("e:\PLAYLIST\LIST001.PL").
  std::array<std::string, MaxPlaylists> PlaylistPath;
  // Bare track file names in \MUSIC\, in playlist order.
  std::array<std::vector<std::string>, MaxPlaylists> PlaylistEntries;
  int ShownPlaylist = -1;  // slot the playlist view shows; -1 for none
  int selected = -1;       // selected catalogue row; -1 for none
  // A row was selected since the last load: the catalogue's UP, DOWN and Kill
  // are enabled and the playlist view accepts dropped rows.
  bool selectedSinceLoad = false;
  // Playlist files the root list names past the 16th usable line: not loaded,
  // and a root list written from the catalogue no longer names them.
  std::vector<std::string> unshown;

  [[nodiscard]] int count() const { return static_cast<int>(names.size()); }
};

// "e:\PLAYLIST\LIST001.PL" -> "e:\PLAYLIST\LIST001.inf".
[[nodiscard]] std::string labelPathOf(std::string_view playlistPath);
// The file-name part of a device path: the text after its last "\" or ":".
[[nodiscard]] std::string fileNameOf(std::string_view devicePath);

// The host file of a playlist entry in \MUSIC\: only a plain name that names a
// regular file there.
[[nodiscard]] std::optional<std::filesystem::path> trackFileOf(const platform::Drive& drive,
                                                               const std::string& entry);

// What the playlist files held when read, by file name as the root list gives
// it: every entry, before entries of missing tracks are dropped.
using PlaylistFiles = std::map<std::string, std::vector<std::string>>;

// Rebuilds the catalogue from the root list's lines (as read from \ROOT.PL),
// the playlist files and their labels; the files' own entries go to *files.
// music is the drive's \MUSIC\ as the caller listed it for the same load.
void loadCatalogue(Catalogue& cat, const platform::Drive& drive,
                   const std::vector<std::string>& rootLines, PlaylistFiles* files,
                   const platform::DriveFolder& music);

// Rebuilds the catalogue from \ROOT.PL, the playlist files and their labels.
// Every slot is emptied first. A line that is not "\" and a plain name takes
// no slot; a playlist whose label does not open shows its file name; lines
// beyond the 16th usable one are ignored. Nothing selected, nothing shown.
void loadCatalogue(Catalogue& cat, const platform::Drive& drive);

// Reads PlaylistPath[slot] into PlaylistEntries[slot], keeping only plain
// names of regular files in \MUSIC\. A file that does not open leaves the
// entries as they were.
// The entries as the file holds them go to *raw when given.
void LoadPlaylist(Catalogue& cat, int slot, const platform::Drive& drive,
                  std::vector<std::string>* raw = nullptr);

// Rewrites \ROOT.PL from the catalogue (temporary name, then rename); false,
// and the old root list kept, when it cannot be written.
[[nodiscard]] bool WriteRootList(const Catalogue& cat, const platform::Drive& drive,
                                 std::string* why = nullptr);

// Rewrites the slot's playlist file from its entries (temporary name, then
// rename); false when it cannot be written.
[[nodiscard]] bool writePlaylistFile(const Catalogue& cat, int slot, const platform::Drive& drive,
                                     std::string* why = nullptr);

enum class NewResult {
  Created,       // file "0\n", label, catalogue row, root list; the row is selected
  Full,          // 16 playlists already
  NoFreeNumber,  // LIST001.PL to LIST999.PL all taken
  EmptyName,
  BadName,      // longer than the label's field, or with a line break
  WriteFailed,  // the drive refused a file: nothing is left behind, nothing changed
};

// The bytes of an empty playlist file.
[[nodiscard]] std::string emptyPlaylistFile();

// A new empty playlist named name at the end of the catalogue, under the
// lowest free LISTnnn.PL, created only where no file is (a number taken
// meanwhile moves on to the next). The new row is selected but not shown.
// Why a write failed goes to *why (the system's words).
[[nodiscard]] NewResult newPlaylist(Catalogue& cat, const platform::Drive& drive,
                                    const std::string& name, const device::LabelFont& font,
                                    std::string* why = nullptr);

// Rewrites the label of the selected playlist with the name; the playlist
// file is not touched. The caller reloads and selects the row again. False
// when nothing is selected, the name is empty or the label was not written.
[[nodiscard]] bool replaceName(const Catalogue& cat, const platform::Drive& drive,
                               const std::string& name, const device::LabelFont& font,
                               std::string* why = nullptr);

// Removes the selected playlist from the catalogue, writes the root list and
// then deletes its file and label. If it was shown, nothing is shown any more
// (the view keeps its rows until the next selection drops them). No row is
// selected afterwards. False when nothing was selected or the root list was
// not written (the catalogue has changed all the same).
bool killPlaylist(Catalogue& cat, const platform::Drive& drive, std::string* why = nullptr);

// Moves the selected playlist one place up / down, selection included. True
// when it moved: the caller then writes the root list.
bool moveUp(Catalogue& cat);
bool moveDown(Catalogue& cat);

}  // namespace playlists
