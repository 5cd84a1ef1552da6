// The marks a delete leaves on the drive until it is done, and the finishing of a killed one.
#include "ops/deleteintent.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <system_error>

#include "device/indexfile.h"
#include "ops/writesession.h"
#include "platform/asciifold.h"
#include "platform/codepage.h"
#include "platform/diskspace.h"
#include "platform/drive.h"
#include "platform/fileops.h"

namespace ops {

namespace fs = std::filesystem;

namespace {

constexpr char kMusic[] = "\\MUSIC\\";
constexpr char kInfo[] = "\\INFO\\";
constexpr char kPlaylist[] = "\\PLAYLIST\\";
constexpr std::string_view kMarkSuffix = ".delete";
// Made once every mark is on the medium: the moment the delete counts as
// recorded, so that a kill while the marks are made records none of it.
constexpr char kRecorded[] = "\\MUSIC\\.delete-recorded";
// Below this much free space beside the index's own size, a rewrite of the
// lists may not find the room for its new file.
constexpr std::int64_t kRewriteRoom = 256 * 1024;

std::optional<fs::path> markPath(const platform::Drive& drive, const std::string& track) {
  return drive.resolve(kMusic + markName(track));
}

// The names of the plain files in a folder of the drive that fit, sorted.
std::vector<std::string> filesIn(const platform::Drive& drive, std::string_view folder,
                                 const std::function<bool(const std::string&)>& fits) {
  std::vector<std::string> names;
  const auto host = drive.resolve(folder);
  if (!host) return names;
  std::error_code ec;
  for (fs::directory_iterator it(*host, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (fits(name) && it->is_regular_file(ec)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every playlist file in \PLAYLIST\, listed by the root list or not.
std::vector<std::string> playlistFileNames(const platform::Drive& drive) {
  return filesIn(drive, "\\PLAYLIST", [](const std::string& name) {
    return name.size() > 3 && platform::lowerAscii(name.substr(name.size() - 3)) == ".pl" &&
           name[0] != '.';
  });
}

void removeIfFile(const std::optional<fs::path>& path) {
  // A file already gone counts as removed; what stays is found by check.
  if (path && platform::fileExists(*path)) (void)platform::removeFile(*path);
}

bool syncMusicFolder(const platform::Drive& drive) {
  const auto folder = drive.resolve("\\MUSIC");
  return folder && platform::syncFolder(*folder) && platform::syncFileSystem(drive.root());
}

}  // namespace

std::vector<std::string> withoutNames(const std::vector<std::string>& names,
                                      const std::set<std::string>& doomed) {
  std::vector<std::string> kept;
  for (const std::string& name : names) {
    if (!doomed.contains(platform::lowerAscii(name))) kept.push_back(name);
  }
  return kept;
}

std::string markName(const std::string& track) { return "." + track + std::string(kMarkSuffix); }

bool markForDelete(const platform::Drive& drive, const std::vector<std::string>& tracks,
                   std::string& why) {
  std::vector<std::string> made;
  for (const std::string& track : tracks) {
    const auto path = platform::isPlainName(track) ? markPath(drive, track) : std::nullopt;
    if (!path) continue;  // a name that is no file needs no mark: only the index holds it
    if (!platform::writeFileWhole(*path, {}, &why)) {
      (void)unmarkForDelete(drive, made);
      return false;
    }
    made.push_back(track);
  }
  if (made.empty()) return true;
  const auto recorded = drive.resolve(kRecorded);
  if (!syncMusicFolder(drive) || !recorded || !platform::writeFileWhole(*recorded, {}, &why) ||
      !syncMusicFolder(drive)) {
    if (why.empty()) why = "the drive could not be flushed";
    (void)unmarkForDelete(drive, made);
    return false;
  }
  return true;
}

std::vector<std::string> markedForDelete(const platform::Drive& drive) {
  const auto recorded = drive.resolve(kRecorded);
  if (!recorded || !platform::fileExists(*recorded)) return {};
  return tracksMarked(drive);
}

std::vector<std::string> tracksMarked(const platform::Drive& drive) {
  std::vector<std::string> tracks;
  for (const std::string& mark : filesIn(drive, "\\MUSIC", [](const std::string& name) {
         return name.size() > 1 + kMarkSuffix.size() && name.front() == '.' &&
                name.ends_with(kMarkSuffix);
       })) {
    std::string track = mark.substr(1, mark.size() - 1 - kMarkSuffix.size());
    if (platform::isPlainName(track) && !track.starts_with('.')) tracks.push_back(std::move(track));
  }
  return tracks;
}

bool unmarkForDelete(const platform::Drive& drive, const std::vector<std::string>& tracks) {
  // The record goes first: marks left without it are a leftover, never a delete.
  const auto recorded = drive.resolve(kRecorded);
  if (recorded && platform::entryExists(*recorded) && !platform::removeFile(*recorded))
    return false;
  bool all = true;
  for (const std::string& track : tracks) {
    const auto path = markPath(drive, track);
    if (path && platform::entryExists(*path) && !platform::removeFile(*path)) all = false;
  }
  return all;
}

PlaylistsRewrite removeFromPlaylistFiles(const platform::Drive& drive,
                                         const std::set<std::string>& doomed) {
  PlaylistsRewrite result;
  for (const std::string& file : playlistFileNames(drive)) {
    const std::string path = kPlaylist + file;
    const IndexRead read = readIndex(drive, path, device::IndexKind::Playlist);
    if (!read.readable) continue;
    std::vector<std::string> kept = withoutNames(read.names, doomed);
    if (kept.size() == read.names.size()) continue;
    if (!device::writeIndexFile(drive, path, device::encodePlaylistFile(kept))) {
      result.error = "the playlist " + platform::cp932ToUtf8(file) + " could not be rewritten";
      return result;
    }
    result.rewritten.emplace_back(file, std::move(kept));
  }
  return result;
}

void makeRoomForDelete(const platform::Drive& drive, const std::vector<std::string>& tracks) {
  const auto index = drive.resolve(device::kTrackIndexPath);
  const std::int64_t indexSize = index ? platform::fileSize(*index).value_or(0) : 0;
  const platform::DiskSpace space = platform::queryDiskSpace(drive.root());
  // A drive that does not tell its size (FUSE ones say 0) is not taken for a
  // full one: its labels stay until their tracks go.
  if (space.size <= 0 || space.free < 0 || space.free >= indexSize + kRewriteRoom) return;
  for (const std::string& track : tracks) {
    if (platform::isPlainName(track)) removeIfFile(drive.resolve(kInfo + track));
  }
}

FinishedDelete finishRecordedDeletes(const platform::Drive& drive) {
  FinishedDelete done;
  const std::vector<std::string> marked = markedForDelete(drive);
  if (marked.empty()) {
    // Marks of a delete killed before it was recorded: nothing was changed for them.
    (void)unmarkForDelete(drive, tracksMarked(drive));
    return done;
  }
  std::set<std::string> doomed;
  for (const std::string& track : marked) doomed.insert(platform::lowerAscii(track));
  makeRoomForDelete(drive, marked);
  if (PlaylistsRewrite playlists = removeFromPlaylistFiles(drive, doomed);
      !playlists.error.empty()) {
    done.error = playlists.error;
    return done;
  }
  const IndexRead index = readIndex(drive, device::kTrackIndexPath, device::IndexKind::TrackIndex);
  if (index.exists && !index.readable) {
    done.error = unreadableIndexMessage("H2.PL", index);
    return done;
  }
  const std::vector<std::string> kept = withoutNames(index.names, doomed);
  if (kept.size() != index.names.size() && !device::writeTrackIndex(drive, kept)) {
    done.error = "the track index H2.PL could not be written";
    return done;
  }
  // No list names them any more once this holds: only then may the files go.
  if (!platform::syncFileSystem(drive.root())) {
    done.error = "the drive could not be flushed";
    return done;
  }
  for (const std::string& track : marked) {
    removeIfFile(drive.resolve(kMusic + track));
    removeIfFile(drive.resolve(kInfo + track));
  }
  if (!unmarkForDelete(drive, marked) || !syncMusicFolder(drive)) {
    done.error = "the marks of an interrupted delete could not be removed";
    return done;
  }
  done.tracks = marked;
  return done;
}

}  // namespace ops
