// Playlists from the PC's music players (M3U, M3U8, PLS) as ordered host paths.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DriveTable;
}

namespace tracks {

enum class HostListFormat {
  M3u,   // 8-bit: each line UTF-8 when it is, else CP932
  M3u8,  // UTF-8
  Pls,   // [playlist] with FileN= / TitleN=
};

// Which part of its line an entry is: an .m3u line is read in pieces of at
// most 999 bytes, as the player's tools read them, and each piece is an entry.
enum class LinePiece {
  Whole,  // the line
  Head,   // the first 999 bytes of a longer line
  Tail,   // a further piece of a longer line
};

struct HostListEntry {
  std::string path;     // host path (UTF-8 bytes), lexically normal
  std::string title;    // a PLS TitleN=, else empty
  bool exists = false;  // a regular file is there (filled by readHostPlaylist)
  std::string text;     // the entry as the list gives it (UTF-8)
  // A line relative to no folder of its own ("sub/a.mp3") read against the
  // process's current folder instead of the list's; empty for other lines.
  // A drop tries it before path; an import takes path alone, a playlist
  // entry being one file.
  std::string fromCurrentFolder;
  LinePiece piece = LinePiece::Whole;
};

// A line that names no file on this computer, and why.
struct HostListSkip {
  std::string text;    // the entry as the list gives it (UTF-8)
  std::string reason;  // plain English
};

struct HostPlaylist {
  std::string name;  // the list's file name without its extension
  std::vector<HostListEntry> entries;
  std::vector<HostListSkip> skipped;
};

// The format the file name's extension says (case aside); nullopt for none of them.
[[nodiscard]] std::optional<HostListFormat> hostListFormatOf(const std::filesystem::path& path);

// The entries of a list's bytes, in order; no file is looked at. This is the
// one reading of the computer's lists, for a drop on the track list and for
// an import alike. A line starting with "/" is a host path as it stands, one
// starting with "\" is rooted at the folder of the drive that holds the list
// (or "/"), "e:\x" goes through the drive table (an unknown drive is
// skipped), and anything else is relative to the list's folder (see
// fromCurrentFolder); "\" and "/" both separate. file:// URLs are
// percent-decoded; other URLs (http ...) are skipped and reported. Blank
// lines, comments and #EXTINF are passed over; CRLF, LF and CR end lines; a
// NUL ends a line's text; a leading UTF-8 BOM is ignored.
// Where the formats differ: an .m3u line is UTF-8 when it is, else CP932, and
// is cut into pieces of 999 bytes (see LinePiece); an .m3u8 line is UTF-8 or
// skipped, and is never cut; a .pls gives only its FileN= values (text as in
// an .m3u, never cut), in N order, each with its TitleN=.
[[nodiscard]] HostPlaylist parseHostPlaylist(std::string_view bytes, HostListFormat format,
                                             const std::filesystem::path& listPath,
                                             const platform::DriveTable& table);

// The list file read and parsed by its extension, each entry's existence
// filled in; a Tail piece that names no file under either reading is passed
// over, so a long line is told once. nullopt with the system's reason in *why
// when it does not open or is no playlist format.
[[nodiscard]] std::optional<HostPlaylist> readHostPlaylist(const std::filesystem::path& listPath,
                                                           const platform::DriveTable& table,
                                                           std::string* why = nullptr);

}  // namespace tracks
