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

struct HostListEntry {
  std::string path;     // host path (UTF-8 bytes), lexically normal
  std::string title;    // a PLS TitleN=, else empty
  bool exists = false;  // a regular file is there (filled by readHostPlaylist)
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

// The entries of a list's bytes, in order; no file is looked at. A line
// starting with "/" is a host path as it stands, one starting with "\" is
// rooted at the folder of the drive that holds the list (or "/"), "e:\x"
// goes through the drive table, and anything else is relative to the list's
// folder; "\" and "/" both separate. file:// URLs are percent-decoded; other
// URLs (http ...) are skipped and reported. Comments and #EXTINF are passed
// over; CRLF, LF and CR end lines; a leading UTF-8 BOM is ignored.
[[nodiscard]] HostPlaylist parseHostPlaylist(std::string_view bytes, HostListFormat format,
                                             const std::filesystem::path& listPath,
                                             const platform::DriveTable& table);

// The list file read and parsed by its extension, each entry's existence
// filled in. nullopt with the system's reason in *why when it does not open
// or is no playlist format.
[[nodiscard]] std::optional<HostPlaylist> readHostPlaylist(const std::filesystem::path& listPath,
                                                           const platform::DriveTable& table,
                                                           std::string* why = nullptr);

}  // namespace tracks
