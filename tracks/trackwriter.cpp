// Writing the track list to the device: pending tracks and the track index.
#include "tracks/trackwriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "device/indexfile.h"
#include "device/labelfile.h"
#include "platform/diskspace.h"
#include "platform/drive.h"
#include "platform/fileops.h"
#include "platform/uniquefd.h"

namespace fs = std::filesystem;

namespace tracks {

namespace {

constexpr std::string_view kDeviceFolders[] = {"\\INFO", "\\MUSIC", "\\PLAYLIST"};
constexpr char kMusicPrefix[] = "\\MUSIC\\";
constexpr char kInfoPrefix[] = "\\INFO\\";

// Flushes a file or a folder (its entries) to the medium.
bool syncPath(const fs::path& path) {
  const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return fd.valid() && ::fsync(fd.get()) == 0;
}

// Why nothing could be written into the folder, as the system words it.
std::string folderProblem(const fs::path& folder, std::int64_t needed) {
  if (::access(folder.c_str(), W_OK) != 0) return std::strerror(errno);
  const platform::DiskSpace space = platform::queryDiskSpace(folder);
  if (space.free >= 0 && space.free < needed) return std::strerror(ENOSPC);
  return {};
}

struct Folders {
  fs::path music;
  fs::path info;
};

// Makes the three folders; nullopt with the reason when tracks cannot go there.
std::optional<Folders> forceFolders(const platform::Drive& drive, std::string& why) {
  for (std::string_view folder : kDeviceFolders) {
    // A failure here shows up below for the two folders a write needs.
    if (auto path = drive.resolve(folder)) (void)platform::forceDirectories(*path);
  }
  const auto music = drive.resolve("\\MUSIC");
  const auto info = drive.resolve("\\INFO");
  if (!drive.valid()) {
    why = "the drive is not available";
  } else if (!music || !info) {
    why = "the drive's MUSIC or INFO folder is not a plain folder";
  } else if (!platform::folderExists(*music) || !platform::folderExists(*info)) {
    why = "the folders MUSIC and INFO could not be made on the drive";
    const std::string problem = folderProblem(drive.root(), 0);
    if (!problem.empty()) why += " (" + problem + ")";
  } else {
    return Folders{*music, *info};
  }
  return std::nullopt;
}

// Writes one pending row; the empty text on success, else the reason, with
// every file of the attempt removed again.
class RowWriter {
 public:
  RowWriter(const platform::Drive& drive, const WriteOptions& options, const Folders& folders)
      : drive_(drive), options_(options), folders_(folders) {}

  std::string write(TrackRow& row, const std::string& name, const platform::CopyProgress& onCopy) {
    const fs::path source(row.caption);
    const auto label = drive_.resolve(kInfoPrefix + name);
    const auto track = drive_.resolve(kMusicPrefix + name);
    if (!label || !track) return "the drive's folders cannot be used";
    if (!device::WriteLabelFile(*label, "", row.sub, options_.format, options_.font)) {
      (void)platform::removeFile(*label);  // the writer leaves none; a stray one is ours
      const std::string problem = folderProblem(folders_.info, device::kLabelRecordSize);
      return "its label file could not be written" +
             (problem.empty() ? std::string() : " (" + problem + ")");
    }
    std::string why;
    if (!platform::copyFile(source, *track, onCopy, &why) || !syncPath(*label)) {
      (void)platform::removeFile(*track);
      (void)platform::removeFile(*label);
      return "the copy failed" + (why.empty() ? std::string() : " (" + why + ")");
    }
    row.sub[device::kStatus] = device::kStoredMarker;
    row.caption = name;
    return {};
  }

 private:
  const platform::Drive& drive_;
  const WriteOptions& options_;
  const Folders& folders_;
};

std::vector<std::size_t> pendingRows(const Rows& rows) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].pending()) out.push_back(i);
  }
  return out;
}

// Names of the stored rows: one whose file has gone from the drive is still
// named by the index, and a new track under that name would be listed twice.
std::vector<std::string> storedNames(const Rows& rows) {
  std::vector<std::string> names;
  for (const TrackRow& row : rows) {
    if (!row.pending()) names.push_back(row.caption);
  }
  return names;
}

std::int64_t sourceBytes(const Rows& rows, const std::vector<std::size_t>& indices) {
  std::int64_t total = 0;
  for (std::size_t i : indices) total += platform::fileSize(rows[i].caption).value_or(0);
  return total;
}

void writeRows(Rows& rows, const std::vector<std::size_t>& todo, const platform::Drive& drive,
               const std::optional<Folders>& folders, const std::string& why,
               const WriteOptions& options, const WriteProgress& progress, WriteReport& report) {
  if (!folders) {
    for (std::size_t i : todo) report.failures.push_back({rows[i].caption, why});
    return;
  }
  const int count = static_cast<int>(todo.size());
  const std::int64_t total = sourceBytes(rows, todo);
  std::int64_t done = 0;
  RowWriter writer(drive, options, *folders);
  const std::vector<std::string> stored = storedNames(rows);
  report.cancelled = progress && !progress(0, count, 0, total);
  for (int k = 0; k < count && !report.cancelled; ++k) {
    TrackRow& row = rows[todo[static_cast<std::size_t>(k)]];
    if (!platform::fileExists(row.caption)) {
      report.failures.push_back({row.caption, "the file no longer exists"});
      continue;
    }
    const std::string name =
        device::FindFreeFileName(drive, device::kMusicFolder, device::kTrackPattern, stored);
    if (name == device::kNoFreeName) {
      report.noFreeNumber = true;
      break;
    }
    const std::int64_t size = platform::fileSize(row.caption).value_or(0);
    // A cancel asked for during a copy takes effect once this track is done.
    bool cancel = false;
    const platform::CopyProgress onCopy = [&](std::int64_t copied) {
      if (progress && !progress(k, count, done + copied, total)) cancel = true;
      return true;
    };
    const std::string source = row.caption;
    const std::string failure = writer.write(row, name, onCopy);
    if (failure.empty()) {
      ++report.written;
    } else {
      report.failures.push_back({source, failure});
    }
    done += size;
    report.cancelled = cancel || (progress && !progress(k + 1, count, done, total));
  }
  // The new names must be on the medium before the index names them.
  if (report.written > 0) {
    (void)syncPath(folders->music);
    (void)syncPath(folders->info);
    (void)syncPath(drive.root());
  }
}

}  // namespace

bool WriteTrackIndex(const platform::Drive& drive, const Rows& trackList) {
  std::vector<std::string> names;
  for (const TrackRow& row : trackList) {
    if (!row.pending()) names.push_back(row.caption);
  }
  return device::writeIndexFile(drive, device::kTrackIndexPath, device::encodeTrackIndex(names));
}

WriteReport writePendingTracks(Rows& trackList, const platform::Drive& drive,
                               const WriteOptions& options, const WriteProgress& progress) {
  WriteReport report;
  const std::vector<std::size_t> todo = pendingRows(trackList);
  // The folders are made sure of on every write, even with nothing pending.
  std::string why;
  const auto folders = forceFolders(drive, why);
  if (!todo.empty()) writeRows(trackList, todo, drive, folders, why, options, progress, report);
  report.indexWritten = WriteTrackIndex(drive, trackList);
  return report;
}

std::string WriteReport::message() const {
  std::string text;
  if (!failures.empty()) {
    text += "These files were not written to the drive and are still waiting:\n";
    for (const WriteFailure& failure : failures) {
      text += "  " + failure.source + ": " + failure.reason + "\n";
    }
  }
  if (noFreeNumber) {
    text +=
        "The drive already holds 999 tracks (TRACK001.MP3 to TRACK999.MP3), the most the player "
        "can number; the remaining files were not written.\n";
  }
  if (!indexWritten) text += "The track index H2.PL could not be written to the drive.\n";
  return text;
}

}  // namespace tracks
