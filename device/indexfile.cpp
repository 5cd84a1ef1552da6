// The three index-file kinds in bytes, the player's reading rules, and file numbering.
#include "device/indexfile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <set>

#include "platform/asciifold.h"
#include "platform/drive.h"
#include "platform/fileops.h"
#include "platform/medium.h"

namespace device {

namespace {

// At most 99 bytes a read, the line feed included when it fits: a name of 98
// characters and its line feed come whole, a longer line is split after 99.
constexpr std::size_t kLineChars = 99;
// The count line and kMaxIndexRows lines of at most kLineChars bytes, rounded
// up: nothing past them is ever decoded, so a hostile drive's huge file is not read.
constexpr std::size_t kMaxIndexBytes = 128 << 10;
static_assert(kMaxIndexBytes >= (kMaxIndexRows + 1) * kLineChars);
constexpr int kFirstNumber = 1;
constexpr int kLastNumber = 999;
constexpr std::string_view kNumberField = "%03d";

// Reads lines the way fgets does, one buffer at a time.
class LineReader {
 public:
  explicit LineReader(std::string_view bytes) : rest_(bytes) {}

  // False at the end of the bytes. The line stops at a NUL as a C string would.
  bool next(std::string_view& line) {
    if (rest_.empty()) return false;
    std::size_t length = std::min(rest_.size(), kLineChars);
    const std::size_t lf = rest_.substr(0, length).find('\n');
    if (lf != std::string_view::npos) length = lf + 1;
    line = rest_.substr(0, length);
    rest_.remove_prefix(length);
    line = line.substr(0, line.find('\0'));
    return true;
  }

 private:
  std::string_view rest_;
};

// atoi: blanks, a sign, digits up to the first other character; no digits give 0.
int parseCount(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);
  }
  return static_cast<int>(negative ? -value : value);
}

std::string nameOfLine(std::string_view line, IndexKind kind) {
  if (kind == IndexKind::Playlist) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  } else if (!line.empty()) {
    line.remove_suffix(1);  // taken to be the line feed, whatever it is
  }
  return std::string(line);
}

std::string encodeLines(std::string header, const std::vector<std::string>& lines,
                        std::string_view prefix) {
  header += '\n';
  for (const std::string& line : lines) {
    header += prefix;
    header += line;
    header += '\n';
  }
  return header;
}

// The pattern without its leading "%s", with n in place of its "%03d".
std::string formatName(std::string_view pattern, int n) {
  if (pattern.substr(0, 2) != "%s") return {};
  pattern.remove_prefix(2);
  const std::size_t field = pattern.find(kNumberField);
  if (field == std::string_view::npos) return {};
  char digits[12];
  std::snprintf(digits, sizeof digits, "%03d", n);
  return std::string(pattern.substr(0, field)) + digits +
         std::string(pattern.substr(field + kNumberField.size()));
}

// Names in the folder, ASCII case folded as the device lookup folds them.
std::set<std::string> foldedNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    names.insert(platform::lowerAscii(it->path().filename().string()));
  }
  return names;
}

}  // namespace

std::string encodeTrackIndex(const std::vector<std::string>& names) {
  return encodeLines(std::to_string(names.size()), names, {});
}

std::string encodePlaylistFile(const std::vector<std::string>& entries) {
  return encodeLines(std::to_string(entries.size()), entries, {});
}

std::string encodeRootList(const std::vector<std::string>& fileNames) {
  std::vector<std::string> bare;
  bare.reserve(fileNames.size());
  for (const std::string& name : fileNames) {
    // A full playlist path contributes its file-name part.
    const std::size_t cut = name.find_last_of("\\:");
    bare.push_back(cut == std::string::npos ? name : name.substr(cut + 1));
  }
  const std::string n = std::to_string(bare.size());
  return encodeLines(n + "," + n, bare, "\\");
}

std::vector<std::string> decodeIndex(std::string_view bytes, IndexKind kind) {
  LineReader reader(bytes);
  std::string_view line;
  if (!reader.next(line)) return {};
  if (kind == IndexKind::RootList) line = line.substr(0, line.find(','));
  // Capped before the loop so a count of two billion costs no more than 999.
  const int count = std::min(parseCount(line), kMaxIndexRows);
  std::vector<std::string> names;
  // The count is only a promise: a file that ends early ends the list.
  for (int i = 0; i < count && reader.next(line); ++i) names.push_back(nameOfLine(line, kind));
  return names;
}

std::string FindFreeFileName(const platform::Drive& drive, std::string_view folder,
                             std::string_view pattern) {
  return FindFreeFileName(drive, folder, pattern, {});
}

FreeFileNames::FreeFileNames(const platform::Drive& drive, std::string_view folder,
                             std::string_view pattern, const std::vector<std::string>& alsoTaken)
    : pattern_(pattern), next_(kFirstNumber) {
  if (!drive.valid()) return;
  // A folder that cannot be resolved (a link on the drive) takes no new file.
  const auto host = drive.resolve(std::string(1, drive.letter()) + std::string(folder));
  if (!host) return;
  // One listing instead of 999 lookups; any entry, folders included, takes its number.
  taken_ = foldedNames(*host);
  for (const std::string& name : alsoTaken) taken_.insert(platform::lowerAscii(name));
  usable_ = true;
}

std::string FreeFileNames::take() {
  for (; usable_ && next_ <= kLastNumber; ++next_) {
    std::string name = formatName(pattern_, next_);
    if (name.empty()) break;
    if (taken_.insert(platform::lowerAscii(name)).second) return name;
  }
  return kNoFreeName;
}

void FreeFileNames::markTaken(const std::string& name) {
  taken_.insert(platform::lowerAscii(name));
}

std::string FindFreeFileName(const platform::Drive& drive, std::string_view folder,
                             std::string_view pattern, const std::vector<std::string>& alsoTaken) {
  return FreeFileNames(drive, folder, pattern, alsoTaken).take();
}

bool writeIndexFile(const platform::Drive& drive, std::string_view devicePath,
                    std::string_view bytes, std::string* why) {
  platform::PosixMedium medium;
  return writeIndexFile(medium, drive, devicePath, bytes, why);
}

bool writeIndexFile(platform::Medium& medium, const platform::Drive& drive,
                    std::string_view devicePath, std::string_view bytes, std::string* why) {
  const auto path = drive.resolve(devicePath);
  if (!path) {
    if (why != nullptr) *why = "its folder is no plain folder on the drive";
    return false;
  }
  const std::filesystem::path folder = path->parent_path();
  const auto temp = medium.writeTemporary(folder, path->filename().string(), bytes, why);
  if (!temp) return false;
  if (!medium.flushFile(*temp, why) || !medium.renameOver(*temp, *path, why)) {
    (void)medium.remove(*temp);  // the old file stands as it was
    return false;
  }
  return medium.flushFolder(folder, why);
}

bool writeTrackIndex(const platform::Drive& drive, const std::vector<std::string>& names,
                     std::string* why) {
  platform::PosixMedium medium;
  return writeTrackIndex(medium, drive, names, why);
}

bool writeTrackIndex(platform::Medium& medium, const platform::Drive& drive,
                     const std::vector<std::string>& names, std::string* why) {
  return writeIndexFile(medium, drive, kTrackIndexPath, encodeTrackIndex(names), why);
}

std::vector<std::string> readIndexFile(const platform::Drive& drive, std::string_view devicePath,
                                       IndexKind kind, bool* opened) {
  if (opened != nullptr) *opened = false;
  const auto path = drive.resolve(devicePath);
  // Only a regular file: a device node or pipe on the drive would block the read.
  if (!path || !platform::fileExists(*path)) return {};
  const auto bytes = platform::readFileHead(*path, kMaxIndexBytes);
  if (!bytes) return {};
  if (opened != nullptr) *opened = true;
  return decodeIndex(*bytes, kind);
}

}  // namespace device
