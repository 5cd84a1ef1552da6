// Playlists from the PC's music players (M3U, M3U8, PLS) as ordered host paths.
#include "tracks/hostplaylist.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <system_error>
#include <utility>

#include "platform/asciifold.h"
#include "platform/codepage.h"
#include "platform/drivetable.h"
#include "platform/fileops.h"

namespace fs = std::filesystem;

namespace tracks {

namespace {

// Real lists are a few kilobytes; this bounds what a stray file costs.
constexpr std::size_t kMaxListBytes = 16 * 1024 * 1024;
// The player's tools read an .m3u line into a 1000-byte buffer: a longer line
// is several entries of at most 999 bytes.
constexpr std::size_t kM3uPieceBytes = 999;
constexpr std::string_view kUtf8Bom = "\xef\xbb\xbf";
constexpr std::string_view kFileScheme = "file://";

bool startsWithFolded(std::string_view text, std::string_view prefix) {
  return platform::equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The conversion leaves valid UTF-8 as it is and marks anything else.
bool isUtf8(std::string_view text) { return platform::toUtf8(text, "UTF-8") == text; }

// Lines split at CR, LF or both; a NUL ends a line's text, as a C string would.
std::vector<std::string_view> linesOf(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    lines.push_back(line.substr(0, line.find('\0')));
    pos = end + 1;
  }
  return lines;
}

bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool isComment(std::string_view line) { return line[line.find_first_not_of(" \t")] == '#'; }

// "http://", "file://" ...: a scheme of two or more characters, so "c:/" stays a drive.
bool hasUrlScheme(std::string_view text) {
  const std::size_t colon = text.find("://");
  if (colon == std::string_view::npos || colon < 2 || !isAsciiLetter(text[0])) return false;
  for (char c : text.substr(0, colon)) {
    if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
      return false;
  }
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = platform::lowerAscii(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// %XY escapes to their bytes; a "%" that starts no escape stays.
std::string percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string joined(const fs::path& folder, std::string_view tail) {
  while (!tail.empty() && tail.front() == '/') tail.remove_prefix(1);
  return (folder / std::string(tail)).lexically_normal().string();
}

// Where the list's entries are resolved from.
struct ListPlace {
  fs::path folder;       // the list's own folder
  fs::path driveFolder;  // the folder of the drive that holds it, or "/"
  const platform::DriveTable& table;
};

struct Resolved {
  std::string path;    // empty when the entry names no file here
  std::string reason;  // why not
  std::string fromCurrentFolder = {};
};

// A path with "/" separators: rooted, a drive letter's, or under the list's folder.
Resolved resolvePath(const std::string& text, const ListPlace& place) {
  if (text.front() == '/') return {fs::path(text).lexically_normal().string(), {}};
  if (text.size() >= 2 && text[1] == ':' && isAsciiLetter(text[0])) {
    const auto folder = place.table.folderOf(text[0]);
    if (!folder) return {{}, std::string("no drive ") + text[0] + ": in the drive table"};
    return {joined(*folder, std::string_view(text).substr(2)), {}};
  }
  std::error_code ec;
  const fs::path here = fs::absolute(text, ec);
  return {joined(place.folder, text), {}, ec ? std::string() : here.lexically_normal().string()};
}

// A file:// URL's local path; "file:///C:/x" is that drive's.
Resolved resolveFileUrl(std::string_view url, const ListPlace& place) {
  std::string_view rest = url.substr(kFileScheme.size());
  const std::size_t slash = rest.find('/');
  const std::string_view host = rest.substr(0, slash);
  if (slash == std::string_view::npos || !(host.empty() || startsWithFolded(host, "localhost")))
    return {{}, "a file on another computer"};
  const std::string path = percentDecoded(rest.substr(slash));
  if (path.find('\0') != std::string::npos) return {{}, "a file URL holding a NUL byte"};
  if (path.size() >= 3 && path[2] == ':' && isAsciiLetter(path[1]))
    return resolvePath(path.substr(1), place);
  return resolvePath(path, place);
}

// One entry's text (UTF-8) to a host path.
Resolved resolveEntry(const std::string& text, const ListPlace& place) {
  if (hasUrlScheme(text)) {
    if (startsWithFolded(text, kFileScheme)) return resolveFileUrl(text, place);
    return {{}, "a network address, not a file of this computer"};
  }
  std::string path = text;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // A line rooted with "\" is on the list's own drive, as the player's tools wrote them.
  if (text.front() == '\\') return {joined(place.driveFolder, path), {}};
  return resolvePath(path, place);
}

// A line of a list in the 8-bit code page (M3U, PLS): UTF-8 when it is, else
// CP932, whose second bytes may be 0x5C, so it is decoded before "\" is read.
std::string legacyText(std::string_view line) {
  return isUtf8(line) ? std::string(line) : platform::cp932ToUtf8(line);
}

void addEntry(HostPlaylist& list, const std::string& text, std::string title,
              const ListPlace& place, LinePiece piece = LinePiece::Whole) {
  if (isBlank(text)) return;
  Resolved resolved = resolveEntry(text, place);
  if (resolved.path.empty()) {
    list.skipped.push_back({text, std::move(resolved.reason)});
    return;
  }
  list.entries.push_back({std::move(resolved.path), std::move(title), false, text,
                          std::move(resolved.fromCurrentFolder), piece});
}

void parseM3u8(HostPlaylist& list, const std::vector<std::string_view>& lines,
               const ListPlace& place) {
  for (std::string_view line : lines) {
    if (isBlank(line) || isComment(line)) continue;
    if (!isUtf8(line)) {
      list.skipped.push_back({platform::toUtf8(line, "UTF-8"), "not UTF-8 text"});
      continue;
    }
    addEntry(list, std::string(line), {}, place);
  }
}

// Each piece is decoded on its own, as the tools that cut them did.
void parseM3u(HostPlaylist& list, const std::vector<std::string_view>& lines,
              const ListPlace& place) {
  for (std::string_view line : lines) {
    if (isBlank(line) || isComment(line)) continue;
    const bool cut = line.size() > kM3uPieceBytes;
    for (std::size_t at = 0; at < line.size(); at += kM3uPieceBytes) {
      const LinePiece piece = !cut ? LinePiece::Whole : at == 0 ? LinePiece::Head : LinePiece::Tail;
      addEntry(list, legacyText(line.substr(at, kM3uPieceBytes)), {}, place, piece);
    }
  }
}

// "File12" -> 12 for the prefix "file"; nullopt for other keys.
std::optional<int> numberedKey(std::string_view key, std::string_view prefix) {
  if (!startsWithFolded(key, prefix) || key.size() == prefix.size()) return std::nullopt;
  const std::string_view digits = key.substr(prefix.size());
  int n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

void parsePls(HostPlaylist& list, const std::vector<std::string_view>& lines,
              const ListPlace& place) {
  struct Numbered {
    std::optional<std::string> file;
    std::string title;
  };
  // By N, whatever order the lines come in; the first of a repeated key counts.
  std::map<int, Numbered> numbered;
  for (std::string_view line : lines) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;  // [playlist], blank lines
    const std::string_view key = line.substr(0, eq);
    const std::string value = legacyText(line.substr(eq + 1));
    if (const auto n = numberedKey(key, "file")) {
      if (!numbered[*n].file) numbered[*n].file = value;
    } else if (const auto t = numberedKey(key, "title")) {
      if (numbered[*t].title.empty()) numbered[*t].title = value;
    }
  }
  for (auto& [n, entry] : numbered) {
    if (!entry.file) continue;
    if (entry.file->empty()) {
      list.skipped.push_back({"File" + std::to_string(n) + "=", "an empty entry"});
      continue;
    }
    addEntry(list, *entry.file, std::move(entry.title), place);
  }
}

fs::path driveFolderOf(const fs::path& listPath, const platform::DriveTable& table) {
  if (const char letter = table.driveOf(listPath); letter != 0) {
    if (auto folder = table.folderOf(letter)) return *folder;
  }
  return fs::path("/");
}

}  // namespace

std::optional<HostListFormat> hostListFormatOf(const fs::path& path) {
  const std::string ext = platform::lowerAscii(path.extension().string());
  if (ext == ".m3u") return HostListFormat::M3u;
  if (ext == ".m3u8") return HostListFormat::M3u8;
  if (ext == ".pls") return HostListFormat::Pls;
  return std::nullopt;
}

HostPlaylist parseHostPlaylist(std::string_view bytes, HostListFormat format,
                               const fs::path& listPath, const platform::DriveTable& table) {
  HostPlaylist list;
  list.name = listPath.stem().string();
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
  const ListPlace place{listPath.parent_path(), driveFolderOf(listPath, table), table};
  const std::vector<std::string_view> lines = linesOf(bytes);
  switch (format) {
    case HostListFormat::M3u:
      parseM3u(list, lines, place);
      break;
    case HostListFormat::M3u8:
      parseM3u8(list, lines, place);
      break;
    case HostListFormat::Pls:
      parsePls(list, lines, place);
      break;
  }
  return list;
}

std::optional<HostPlaylist> readHostPlaylist(const fs::path& listPath,
                                             const platform::DriveTable& table, std::string* why) {
  const auto format = hostListFormatOf(listPath);
  if (!format) {
    if (why != nullptr) *why = "not a playlist (M3U, M3U8 or PLS)";
    return std::nullopt;
  }
  std::error_code ec;
  fs::path absolute = fs::absolute(listPath, ec);
  if (ec) absolute = listPath;
  errno = 0;
  const auto bytes = platform::readFileHead(absolute, kMaxListBytes);
  if (!bytes) {
    if (why != nullptr) *why = errno != 0 ? std::strerror(errno) : "it is not a regular file";
    return std::nullopt;
  }
  HostPlaylist list = parseHostPlaylist(*bytes, *format, absolute.lexically_normal(), table);
  for (HostListEntry& entry : list.entries) entry.exists = platform::fileExists(entry.path);
  std::erase_if(list.entries, [](const HostListEntry& entry) {
    return entry.piece == LinePiece::Tail && !entry.exists &&
           (entry.fromCurrentFolder.empty() || !platform::fileExists(entry.fromCurrentFolder));
  });
  return list;
}

}  // namespace tracks
