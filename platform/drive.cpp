// Device paths to host paths under one drive's folder, never leading outside it.
#include "platform/drive.h"

#include <sys/stat.h>

#include <cctype>
#include <vector>

#include "platform/asciifold.h"
#include "platform/codepage.h"
#include "platform/drivetable.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool isTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Length of the CP932 character at the start of s: a 0x5C after a lead byte is
// the second half of a character such as "ソ", not a separator.
std::size_t charLength(std::string_view s) {
  if (s.size() >= 2 && isLeadByte(static_cast<unsigned char>(s[0])) &&
      isTrailByte(static_cast<unsigned char>(s[1]))) {
    return 2;
  }
  return 1;
}

std::vector<std::string_view> splitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '\\') {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = ++i;
    } else {
      i += charLength(path.substr(i));
    }
  }
  if (i > start) parts.push_back(path.substr(start));
  return parts;
}

// The host name of an entry of folder matching name: the exact name when it
// exists, else the first (in byte order) that matches ignoring ASCII case.
std::optional<std::string> findEntry(const fs::path& folder, const std::string& name) {
  struct stat st {};
  if (::lstat((folder / name).c_str(), &st) == 0) return name;
  std::optional<std::string> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    if (equalsIgnoringAsciiCase(candidate, name) && (!found || candidate < *found)) {
      found = std::move(candidate);
    }
  }
  return found;
}

bool isSymlink(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

std::string hostNameOf(std::string_view component) {
  std::string name;
  if (isPlainName(component)) name = cp932ToUtf8(component);
  // Conversion cannot make a separator, but the host is the last word on it.
  if (name.find('/') != std::string::npos || name == "." || name == "..") name.clear();
  return name;
}

bool isPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = charLength(name.substr(i));
    if (length == 1) {
      const char c = name[i];
      if (c == '\\' || c == '/' || c == ':' || c == '\0') return false;
    }
    i += length;
  }
  return true;
}

Drive::Drive(char letter, std::filesystem::path root)
    : letter_(lowerAscii(letter)), root_(std::move(root)) {}

Drive Drive::fromTable(const DriveTable& table, char letter) {
  const auto folder = table.folderOf(letter);
  if (!folder) return {};
  return Drive(letter, *folder);
}

std::optional<std::filesystem::path> Drive::resolve(std::string_view devicePath) const {
  if (!valid()) return std::nullopt;
  if (devicePath.size() >= 2 && devicePath[1] == ':') {
    const auto given = static_cast<unsigned char>(devicePath[0]);
    if (!std::isalpha(given) || lowerAscii(devicePath[0]) != letter_) return std::nullopt;
    devicePath.remove_prefix(2);
  }
  fs::path host = root_;
  bool exists = true;  // below a missing component nothing exists either
  for (const std::string_view component : splitComponents(devicePath)) {
    const std::string name = hostNameOf(component);
    if (name.empty()) return std::nullopt;
    std::optional<std::string> found;
    if (exists) found = findEntry(host, name);
    exists = found.has_value();
    host /= exists ? *found : name;
    // A link below the root could lead anywhere on the host.
    if (exists && isSymlink(host)) return std::nullopt;
  }
  return host;
}

std::string Drive::devicePath(std::string_view pathFromRoot) const {
  std::string path(1, letter_);
  path += ':';
  path += pathFromRoot;
  return path;
}

}  // namespace platform
