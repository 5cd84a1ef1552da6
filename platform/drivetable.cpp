// The drive table: the user's letter links, removable mounts, and z: for the whole host.
#include "platform/drivetable.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/asciifold.h"
#include "platform/drive.h"
#include "platform/fileops.h"
#include "platform/mountinfo.h"
#include "platform/userfolders.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Letters handed out automatically run from d to y in order; the user's own links may still name
// any letter from a to z.
constexpr char kFirstMountLetter = 'd';
constexpr char kLastMountLetter = 'y';  // z: stays the host's root
constexpr char kByLabelFolder[] = "/dev/disk/by-label";

char lowerLetter(char letter) { return lowerAscii(letter); }

bool isDriveLetter(char letter) { return letter >= 'a' && letter <= 'z'; }

std::string linkName(char letter) { return std::string(1, letter) + ":"; }

// weakly_canonical resolves the part of the path that exists; on error the lexical normal form
// stands in, so two spellings of a missing folder still compare equal.
fs::path canonicalOrSelf(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : canonical;
}

// Number of components of prefix when it is a leading part of path, else -1.
int prefixDepth(const fs::path& prefix, const fs::path& path) {
  // Whole components are compared, not characters: prefix "/media/p" against "/media/p/MUSIC"
  // walks "/", "media", "p" and gives 3, but against "/media/player" fails at "p" and gives -1;
  // "/" alone gives 1.
  auto p = path.begin();
  int depth = 0;
  for (const fs::path& part : prefix) {
    if (part.empty()) continue;  // the empty name after a trailing separator
    if (p == path.end() || *p != part) return -1;
    ++p;
    ++depth;
  }
  return depth;
}

// "/media/PLAYER/" has no filename after normalizing, so its parent "/media/PLAYER" gives
// "PLAYER"; "/" gives an empty name.
std::string volumeNameOf(const fs::path& folder) {
  fs::path normal = folder.lexically_normal();
  if (!normal.has_filename()) normal = normal.parent_path();
  return normal.filename().string();
}

std::vector<DriveEntry> linkedEntries() {
  std::vector<DriveEntry> entries;
  const fs::path folder = DriveTable::drivesFolder();
  std::error_code ec;
  // A missing drives folder lists nothing; an error part way through stops the loop with the
  // entries found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Only two-character names ending in ':' count, and the letter is folded, so "D:" and "d:"
    // both name d.
    if (name.size() != 2 || name[1] != ':') continue;
    const char letter = lowerLetter(name[0]);
    if (!isDriveLetter(letter)) continue;
    std::error_code linkError;
    fs::path target = fs::read_symlink(it->path(), linkError);
    if (linkError) continue;
    // A relative target is taken against the drives folder, where the link itself resolves it.
    if (target.is_relative()) target = folder / target;
    // A link to a missing folder (a player not plugged in) is no drive.
    if (!fs::is_directory(target, linkError)) continue;
    entries.push_back({letter, target.lexically_normal(), volumeNameOf(target)});
  }
  return entries;
}

// Letters of every saved link, those of unplugged players included: a new
// volume must not take over another player's letter.
std::vector<char> savedLetters() {
  std::vector<char> letters;
  std::error_code ec;
  for (fs::directory_iterator it(DriveTable::drivesFolder(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Any "x:" entry counts here, whatever its target and whether or not it still points at a
    // folder.
    if (name.size() == 2 && name[1] == ':') letters.push_back(lowerLetter(name[0]));
  }
  return letters;
}

bool hasLetter(const std::vector<DriveEntry>& entries, char letter) {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const DriveEntry& e) { return e.letter == letter; });
}

void addMounts(std::vector<DriveEntry>& entries) {
  // The whole mount table is read into one string before it is parsed.
  std::ifstream file("/proc/self/mountinfo");
  const std::string mountinfo{std::istreambuf_iterator<char>(file),
                              std::istreambuf_iterator<char>()};
  const std::vector<char> saved = savedLetters();
  const auto taken = [&](char letter) {
    return hasLetter(entries, letter) ||
           std::find(saved.begin(), saved.end(), letter) != saved.end();
  };
  for (const MountEntry& mount : volumeMounts(mountinfo, holdsPlayerLayout)) {
    std::string label = volumeLabel(mount.source, kByLabelFolder);
    if (label.empty()) label = volumeNameOf(mount.point);
    const fs::path canonical = canonicalOrSelf(mount.point);
    // A mount the user already linked keeps that letter and only takes the volume's label.
    const auto mapped = std::find_if(entries.begin(), entries.end(), [&](const DriveEntry& e) {
      return canonicalOrSelf(e.folder) == canonical;
    });
    if (mapped != entries.end()) {
      mapped->volumeName = label;  // the player's own name, not its link's folder
      continue;
    }
    // The lowest letter neither in the table nor saved as a link: with d and e saved (e's player
    // unplugged), the new volume gets f.
    char letter = kFirstMountLetter;
    while (letter <= kLastMountLetter && taken(letter)) ++letter;
    // Once d to y are all taken, the remaining mounts get no letter at all.
    if (letter > kLastMountLetter) return;
    // Kept for this run even when it cannot be saved.
    (void)DriveTable::saveMapping(letter, mount.point);
    entries.push_back({letter, mount.point, label});
  }
}

}  // namespace

// Letters are lower-cased before the sort, so the table is ordered whatever case the entries were
// given in.
DriveTable::DriveTable(std::vector<DriveEntry> entries) : entries_(std::move(entries)) {
  for (DriveEntry& entry : entries_) entry.letter = lowerLetter(entry.letter);
  std::sort(entries_.begin(), entries_.end(),
            [](const DriveEntry& a, const DriveEntry& b) { return a.letter < b.letter; });
}

DriveTable DriveTable::load(bool assignMounts) {
  std::vector<DriveEntry> entries = linkedEntries();
  if (assignMounts) addMounts(entries);
  // z maps to "/" only when no link already claimed z; its volume name stays empty.
  if (!hasLetter(entries, 'z')) entries.push_back({'z', fs::path("/"), std::string()});
  return DriveTable(std::move(entries));
}

fs::path DriveTable::drivesFolder() { return trackdeckFolder(UserFolder::Config) / "drives"; }

bool DriveTable::saveMapping(char letter, const fs::path& folder) {
  letter = lowerLetter(letter);
  // Refuses anything outside a to z, '1' say, and an empty folder.
  if (!isDriveLetter(letter) || folder.empty()) return false;
  const fs::path drives = drivesFolder();
  std::error_code ec;
  // A failure here is not checked; it shows up when the link cannot be created.
  fs::create_directories(drives, ec);
  // A new link under a temporary name, renamed over the old one.
  const fs::path link = drives / linkName(letter);
  const fs::path temp = drives / ("." + linkName(letter) + ".new");
  // A leftover temporary link from an earlier run would make the creation below fail.
  fs::remove(temp, ec);
  fs::create_directory_symlink(folder, temp, ec);
  if (ec) return false;
  // rename replaces an existing link in one step, so the letter never goes missing in between.
  fs::rename(temp, link, ec);
  if (ec) fs::remove(temp, ec);
  return !ec;
}

char DriveTable::mapFolder(const fs::path& folder) {
  const fs::path canonical = canonicalOrSelf(folder);
  // The links are read afresh from disk; mapFolder is static and never consults a loaded table.
  for (const DriveEntry& entry : linkedEntries()) {
    if (canonicalOrSelf(entry.folder) == canonical) return entry.letter;
  }
  const std::vector<char> saved = savedLetters();
  for (char letter = kFirstMountLetter; letter <= kLastMountLetter; ++letter) {
    if (std::find(saved.begin(), saved.end(), letter) != saved.end()) continue;
    // Only the first free letter is tried: when saving it fails the result is 0.
    return saveMapping(letter, canonical) ? letter : 0;
  }
  return 0;
}

std::optional<fs::path> DriveTable::folderOf(char letter) const {
  letter = lowerLetter(letter);
  for (const DriveEntry& entry : entries_) {
    if (entry.letter == letter) return entry.folder;
  }
  return std::nullopt;
}

// z at "/" matches every absolute path with depth 1, so a deeper folder such as "/media/p" (depth
// 3) wins; on a tie the earlier letter stays.
char DriveTable::driveOf(const fs::path& hostPath) const {
  const fs::path path = canonicalOrSelf(hostPath);
  char best = 0;
  int bestDepth = -1;
  for (const DriveEntry& entry : entries_) {
    const int depth = prefixDepth(canonicalOrSelf(entry.folder), path);
    if (depth > bestDepth) {
      best = entry.letter;
      bestDepth = depth;
    }
  }
  return best;
}

bool holdsPlayerLayout(const fs::path& folder) {
  // The letter plays no part in a path from the root.
  const Drive drive('a', folder);
  const auto index = drive.resolve("\\H2.PL");
  const auto music = drive.resolve("\\MUSIC");
  // The index needs only an entry of that name, while MUSIC must be a folder.
  return (index && entryExists(*index)) || (music && folderExists(*music));
}

fs::path executablePath() {
  std::error_code ec;
  // An empty path when the link cannot be read.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

}  // namespace platform
