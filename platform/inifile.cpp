// Windows INI files kept line by line, so that what the tool does not know survives a save.
#include "platform/inifile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>

#include "platform/asciifold.h"
#include "platform/fileops.h"

namespace platform {

namespace {

// Settings files are small; a larger one is not ours to hold in memory.
constexpr std::size_t kMaxIniBytes = 4 << 20;

std::string_view trimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// "[Name]" gives "Name"; nullopt for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
  line = trimBlanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return trimBlanks(line.substr(1, close - 1));
}

// The key of a "Key=Value" line; empty for comments, sections and other text.
std::string_view keyOf(std::string_view line) {
  const std::string_view trimmed = trimBlanks(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return {};
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  return trimBlanks(line.substr(0, eq));
}

std::string_view valueOf(std::string_view line) {
  return trimBlanks(line.substr(line.find('=') + 1));
}

// A line break inside a value would turn the rest into a line of its own.
std::string_view firstLine(std::string_view value) {
  return value.substr(0, value.find_first_of("\r\n"));
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
  if (const auto text = readFileHead(path_, kMaxIniBytes)) parse(*text);
}

void IniFile::parse(std::string_view text) {
  lines_.clear();
  std::string section;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (const auto name = sectionName(raw)) section = lowerAscii(*name);
    lines_.push_back({std::string(raw), section, lowerAscii(keyOf(raw))});
  }
}

std::string IniFile::serialize() const {
  std::string text;
  for (const Line& line : lines_) {
    text += line.text;
    text += "\r\n";
  }
  return text;
}

bool IniFile::save() const {
  if (path_.empty()) return false;
  return writeFileAtomic(path_, serialize());
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  const std::string s = lowerAscii(section);
  const std::string k = lowerAscii(key);
  for (const Line& line : lines_) {
    if (!k.empty() && line.key == k && line.section == s) return std::string(valueOf(line.text));
  }
  return std::string(def);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int def) const {
  const std::string value = readString(section, key, {});
  std::string_view digits = trimBlanks(value);
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  long long number = 0;
  std::size_t count = 0;
  for (; count < digits.size() && std::isdigit(static_cast<unsigned char>(digits[count]));
       ++count) {
    number = number * 10 + (digits[count] - '0');
    if (number > static_cast<long long>(INT_MAX) + 1) return def;
  }
  if (count == 0) return def;
  if (negative) number = -number;
  if (number > INT_MAX) return def;
  return static_cast<int>(number);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const {
  return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string s = lowerAscii(section);
  const std::string k = lowerAscii(key);
  value = firstLine(value);
  // In place: the key keeps its spelling and position.
  for (Line& line : lines_) {
    if (line.key == k && line.section == s) {
      const std::size_t eq = line.text.find('=');
      line.text = std::string(trimBlanks(line.text.substr(0, eq))) + "=" + std::string(value);
      return;
    }
  }
  Line added{std::string(key) + "=" + std::string(value), s, k};
  // After the section's last key or other non-blank line, before the blanks that part it
  // from the next section.
  auto insertAt = lines_.end();
  bool sectionFound = false;
  for (auto it = lines_.begin(); it != lines_.end(); ++it) {
    if (it->section != s) continue;
    if (!sectionFound || !trimBlanks(it->text).empty()) insertAt = std::next(it);
    sectionFound = true;
  }
  if (!sectionFound) {
    lines_.push_back({"[" + std::string(section) + "]", s, {}});
    insertAt = lines_.end();
  }
  lines_.insert(insertAt, std::move(added));
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

}  // namespace platform
