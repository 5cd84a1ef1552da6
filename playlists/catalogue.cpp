// The playlist catalogue: loading it from the root list, and its New, Replace, Kill, UP, DOWN.
#include "playlists/catalogue.h"

#include <cerrno>
#include <optional>
#include <utility>

#include "device/indexfile.h"
#include "device/labelfile.h"
#include "platform/asciifold.h"
#include "platform/drive.h"
#include "platform/drivefolder.h"
#include "platform/fileops.h"
#include "playlists/playlistname.h"

namespace playlists {

namespace {

constexpr int kNameAttempts = 20;

std::string playlistDevicePath(const platform::Drive& drive, std::string_view fileName) {
  std::string path(1, drive.letter());
  path += device::kPlaylistFolder;
  path += fileName;
  return path;
}

// The index readers and writers take paths from the drive's root; a path of
// another drive names nothing here.
std::optional<std::string> pathFromRoot(const platform::Drive& drive, std::string_view path) {
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\') return std::nullopt;
  if (platform::lowerAscii(path[0]) != platform::lowerAscii(drive.letter())) return std::nullopt;
  return std::string(path.substr(2));
}

std::optional<std::string> readLabelName(const platform::Drive& drive,
                                         const std::string& playlistPath) {
  const auto host = drive.resolve(labelPathOf(playlistPath));
  if (!host) return std::nullopt;
  const auto head = platform::readFileHead(*host, device::kLabelRecordSize);
  if (!head) return std::nullopt;
  return device::playlistNameFromLabel(*head);
}

// Only regular files: a folder or a device of that name is not a playlist's to delete.
void removeDeviceFile(const platform::Drive& drive, const std::string& path) {
  const auto host = drive.resolve(path);
  if (host && platform::fileExists(*host)) {
    // A file that stays is harmless: nothing names it any more.
    (void)platform::removeFile(*host);
  }
}

void swapSlots(Catalogue& cat, int a, int b) {
  std::swap(cat.names[a], cat.names[b]);
  std::swap(cat.PlaylistPath[a], cat.PlaylistPath[b]);
  std::swap(cat.PlaylistEntries[a], cat.PlaylistEntries[b]);
  if (cat.ShownPlaylist == a)
    cat.ShownPlaylist = b;
  else if (cat.ShownPlaylist == b)
    cat.ShownPlaylist = a;
}

// LoadPlaylist with \MUSIC\ listed by the caller, once for the whole load.
void loadPlaylist(Catalogue& cat, int slot, const platform::Drive& drive,
                  const platform::DriveFolder& music, std::vector<std::string>* raw) {
  if (slot < 0 || slot >= MaxPlaylists) return;
  const auto path = pathFromRoot(drive, cat.PlaylistPath[slot]);
  if (!path) return;
  bool opened = false;
  const auto lines = device::readIndexFile(drive, *path, device::IndexKind::Playlist, &opened);
  if (!opened) return;
  if (raw != nullptr) *raw = lines;
  auto& entries = cat.PlaylistEntries[slot];
  entries.clear();
  for (const std::string& entry : lines) {
    if (music.hasFile(entry)) entries.push_back(entry);
  }
}

}  // namespace

std::string labelPathOf(std::string_view playlistPath) {
  const auto dot = playlistPath.find_last_of('.');
  const auto sep = playlistPath.find_last_of("\\:");
  const bool hasExtension =
      dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep);
  std::string label(hasExtension ? playlistPath.substr(0, dot) : playlistPath);
  return label + ".inf";
}

std::string fileNameOf(std::string_view devicePath) {
  const auto sep = devicePath.find_last_of("\\:");
  return std::string(sep == std::string_view::npos ? devicePath : devicePath.substr(sep + 1));
}

std::optional<std::filesystem::path> trackFileOf(const platform::Drive& drive,
                                                 const std::string& entry) {
  if (!platform::isPlainName(entry)) return std::nullopt;
  std::string path(1, drive.letter());
  path += device::kMusicFolder;
  path += entry;
  auto host = drive.resolve(path);
  if (!host || !platform::fileExists(*host)) return std::nullopt;
  return host;
}

void loadCatalogue(Catalogue& cat, const platform::Drive& drive) {
  loadCatalogue(cat, drive,
                device::readIndexFile(drive, device::kRootListPath, device::IndexKind::RootList),
                nullptr, platform::DriveFolder(drive, "\\MUSIC"));
}

void loadCatalogue(Catalogue& cat, const platform::Drive& drive,
                   const std::vector<std::string>& lines, PlaylistFiles* files,
                   const platform::DriveFolder& music) {
  // Entries of another drive or an earlier load must never reach this drive's files.
  cat = Catalogue{};
  for (const std::string& line : lines) {
    if (line.empty() || line[0] != '\\') continue;
    const std::string fileName = line.substr(1);
    // The name is joined to \PLAYLIST\: only a plain name stays inside it.
    if (!platform::isPlainName(fileName)) continue;
    if (cat.count() == MaxPlaylists) {
      cat.unshown.push_back(fileName);
      continue;
    }
    const int slot = cat.count();
    cat.PlaylistPath[slot] = playlistDevicePath(drive, fileName);
    loadPlaylist(cat, slot, drive, music, files != nullptr ? &(*files)[fileName] : nullptr);
    // Without its label the playlist still needs a row, or rows and slots part ways.
    cat.names.push_back(readLabelName(drive, cat.PlaylistPath[slot]).value_or(fileName));
  }
}

void LoadPlaylist(Catalogue& cat, int slot, const platform::Drive& drive,
                  std::vector<std::string>* raw) {
  loadPlaylist(cat, slot, drive, platform::DriveFolder(drive, "\\MUSIC"), raw);
}

bool WriteRootList(const Catalogue& cat, const platform::Drive& drive, std::string* why) {
  std::vector<std::string> fileNames;
  fileNames.reserve(cat.names.size());
  for (int slot = 0; slot < cat.count(); ++slot)
    fileNames.push_back(fileNameOf(cat.PlaylistPath[slot]));
  return device::writeIndexFile(drive, device::kRootListPath, device::encodeRootList(fileNames),
                                why);
}

bool writePlaylistFile(const Catalogue& cat, int slot, const platform::Drive& drive,
                       std::string* why) {
  if (slot < 0 || slot >= cat.count()) return false;
  const auto path = pathFromRoot(drive, cat.PlaylistPath[slot]);
  return path && device::writeIndexFile(drive, *path,
                                        device::encodePlaylistFile(cat.PlaylistEntries[slot]), why);
}

NewResult newPlaylist(Catalogue& cat, const platform::Drive& drive, const std::string& name,
                      const device::LabelFont& font, std::string* why) {
  if (name.empty()) return NewResult::EmptyName;
  if (!isStorableName(name)) return NewResult::BadName;
  if (cat.count() >= MaxPlaylists) return NewResult::Full;
  std::vector<std::string> listed;  // a listed playlist whose file has gone keeps its number
  for (int slot = 0; slot < cat.count(); ++slot)
    listed.push_back(fileNameOf(cat.PlaylistPath[slot]));
  std::string path;
  std::optional<std::filesystem::path> host;
  std::optional<std::filesystem::path> labelHost;
  // Another program may take the number between the search and the create.
  for (int attempt = 0;; ++attempt) {
    const std::string fileName =
        device::FindFreeFileName(drive, device::kPlaylistFolder, device::kPlaylistPattern, listed);
    if (fileName == device::kNoFreeName) return NewResult::NoFreeNumber;
    path = playlistDevicePath(drive, fileName);
    host = drive.resolve(path);
    labelHost = drive.resolve(labelPathOf(path));
    if (!host || !labelHost) {
      if (why != nullptr) *why = "the PLAYLIST folder is no plain folder on the drive";
      return NewResult::WriteFailed;
    }
    // Tracks may never have been written to this drive, so the folder may be missing.
    (void)platform::forceDirectories(host->parent_path());  // a failure shows in the write
    // The label first: a playlist file stopped short of the root list then
    // always has its name, and one without a label is known to be a stray.
    if (!device::WriteLabelFile(*labelHost, name, device::SubItems{}, {}, font, why))
      return NewResult::WriteFailed;
    if (platform::createFileExclusive(*host, emptyPlaylistFile(), why)) break;
    if (errno != EEXIST || attempt >= kNameAttempts) return NewResult::WriteFailed;
    listed.push_back(fileName);
  }

  Catalogue next = cat;
  const int slot = next.count();
  next.PlaylistPath[slot] = path;
  next.PlaylistEntries[slot].clear();
  next.names.push_back(name);
  if (!WriteRootList(next, drive, why)) {
    // The old root list stands; take back the files it does not name.
    (void)platform::removeFile(*host);
    (void)platform::removeFile(*labelHost);
    return NewResult::WriteFailed;
  }
  next.selected = slot;
  cat = std::move(next);
  return NewResult::Created;
}

std::string emptyPlaylistFile() { return device::encodePlaylistFile({}); }

bool replaceName(const Catalogue& cat, const platform::Drive& drive, const std::string& name,
                 const device::LabelFont& font, std::string* why) {
  if (name.empty() || !isStorableName(name) || cat.selected < 0 || cat.selected >= cat.count())
    return false;
  const auto host = drive.resolve(labelPathOf(cat.PlaylistPath[cat.selected]));
  return host && device::WriteLabelFile(*host, name, device::SubItems{}, {}, font, why);
}

bool killPlaylist(Catalogue& cat, const platform::Drive& drive, std::string* why) {
  const int slot = cat.selected;
  if (slot < 0 || slot >= cat.count()) return false;
  const std::string path = cat.PlaylistPath[slot];
  const int last = cat.count() - 1;
  for (int k = slot; k < last; ++k) {
    cat.PlaylistPath[k] = std::move(cat.PlaylistPath[k + 1]);
    cat.PlaylistEntries[k] = std::move(cat.PlaylistEntries[k + 1]);
  }
  cat.PlaylistPath[last].clear();
  cat.PlaylistEntries[last].clear();
  cat.names.erase(cat.names.begin() + slot);
  if (cat.ShownPlaylist == slot)
    cat.ShownPlaylist = -1;
  else if (cat.ShownPlaylist > slot)
    --cat.ShownPlaylist;
  cat.selected = -1;

  // The root list goes first: the player must never find it naming a deleted file.
  if (!WriteRootList(cat, drive, why)) return false;
  removeDeviceFile(drive, path);
  removeDeviceFile(drive, labelPathOf(path));
  return true;
}

bool moveUp(Catalogue& cat) {
  const int i = cat.selected;
  if (i < 1 || i >= cat.count()) return false;
  swapSlots(cat, i, i - 1);
  cat.selected = i - 1;
  return true;
}

bool moveDown(Catalogue& cat) {
  const int i = cat.selected;
  if (i < 0 || i > cat.count() - 2) return false;
  swapSlots(cat, i, i + 1);
  cat.selected = i + 1;
  return true;
}

}  // namespace playlists
