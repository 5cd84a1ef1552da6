// Writing the track list to the device: pending tracks and the track index.
#include "tracks/trackwriter.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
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

namespace fs = std::filesystem;

namespace tracks {

namespace {

constexpr std::string_view kDeviceFolders[] = {"\\INFO", "\\MUSIC", "\\PLAYLIST"};
constexpr char kMusicPrefix[] = "\\MUSIC\\";
constexpr char kInfoPrefix[] = "\\INFO\\";
// How long copied tracks may wait for the index to name them: a kill loses
// at most this much work, and the index is not rewritten per track.
constexpr std::chrono::milliseconds kBatchTime{1000};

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
  RowWriter(const platform::Drive& drive, const WriteOptions& options, const Folders& folders,
            const std::vector<std::string>& stored)
      : drive_(drive), options_(options), folders_(folders), taken_(stored) {}

  // Set when 1 to 999 are all taken: the row stays pending and the rest wait.
  [[nodiscard]] bool full() const { return full_; }

  std::string write(TrackRow& row, const platform::CopyProgress& onCopy) {
    const fs::path source(row.caption);
    // Another program may take the number between the search and the rename.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const std::string name =
          device::FindFreeFileName(drive_, device::kMusicFolder, device::kTrackPattern, taken_);
      if (name == device::kNoFreeName) {
        full_ = true;
        return "no track number is free";
      }
      const auto label = drive_.resolve(kInfoPrefix + name);
      const auto track = drive_.resolve(kMusicPrefix + name);
      if (!label || !track) return "the drive's folders cannot be used";
      std::string why;
      if (!platform::copyToNewFile(source, *track, attempt == 0 ? onCopy : nullptr, &why)) {
        if (errno == EEXIST) {
          taken_.push_back(name);
          continue;
        }
        return "the copy failed" + (why.empty() ? std::string() : " (" + why + ")");
      }
      if (!device::WriteLabelFile(*label, "", row.sub, options_.format, options_.font)) {
        const std::string problem = folderProblem(folders_.info, device::kLabelRecordSize);
        (void)platform::removeFile(*track);
        return "its label file could not be written" +
               (problem.empty() ? std::string() : " (" + problem + ")");
      }
      taken_.push_back(name);
      row.sub[device::kStatus] = device::kStoredMarker;
      row.caption = name;
      return {};
    }
    return "no free track name could be taken";
  }

 private:
  static constexpr int kNameAttempts = 20;
  const platform::Drive& drive_;
  const WriteOptions& options_;
  const Folders& folders_;
  std::vector<std::string> taken_;
  bool full_ = false;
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

// The tracks written so far reach the medium, then the index names them.
bool commitBatch(const Rows& rows, const platform::Drive& drive, const WriteGuard& guard,
                 WriteReport& report) {
  (void)platform::syncFileSystem(drive.root());  // a failure shows in the index write below
  if (guard) report.stopReason = guard();
  if (!report.stopReason.empty()) return false;
  report.indexWritten = WriteTrackIndex(drive, rows);
  return report.indexWritten;
}

void writeRows(Rows& rows, const std::vector<std::size_t>& todo, const platform::Drive& drive,
               const Folders& folders, const WriteOptions& options, const WriteProgress& progress,
               const WriteGuard& guard, WriteReport& report) {
  using Clock = std::chrono::steady_clock;
  const int count = static_cast<int>(todo.size());
  const std::int64_t total = sourceBytes(rows, todo);
  std::int64_t done = 0;
  RowWriter writer(drive, options, folders, storedNames(rows));
  report.cancelled = progress && !progress(0, count, 0, total);
  auto lastCommit = Clock::now();
  bool uncommitted = false;
  for (int k = 0; k < count && !report.cancelled; ++k) {
    if (guard) report.stopReason = guard();
    if (!report.stopReason.empty()) return;
    TrackRow& row = rows[todo[static_cast<std::size_t>(k)]];
    if (!platform::fileExists(row.caption)) {
      report.failures.push_back({row.caption, "the file no longer exists"});
      continue;
    }
    const std::int64_t size = platform::fileSize(row.caption).value_or(0);
    // A cancel asked for during a copy takes effect once this track is done.
    bool cancel = false;
    const platform::CopyProgress onCopy = [&](std::int64_t copied) {
      if (progress && !progress(k, count, done + copied, total)) cancel = true;
      return true;
    };
    const std::string source = row.caption;
    const std::string failure = writer.write(row, onCopy);
    if (writer.full()) {
      report.noFreeNumber = true;
      break;
    }
    if (failure.empty()) {
      ++report.written;
      uncommitted = true;
    } else {
      report.failures.push_back({source, failure});
    }
    done += size;
    report.cancelled = cancel || (progress && !progress(k + 1, count, done, total));
    if (uncommitted && Clock::now() - lastCommit >= kBatchTime) {
      if (!commitBatch(rows, drive, guard, report)) return;
      uncommitted = false;
      lastCommit = Clock::now();
    }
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
                               const WriteOptions& options, const WriteProgress& progress,
                               const WriteGuard& guard) {
  WriteReport report;
  if (guard) report.stopReason = guard();
  if (!report.stopReason.empty()) return report;
  const std::vector<std::size_t> todo = pendingRows(trackList);
  // The folders are made sure of on every write, even with nothing pending.
  std::string why;
  const auto folders = forceFolders(drive, why);
  if (!todo.empty()) {
    if (folders) {
      writeRows(trackList, todo, drive, *folders, options, progress, guard, report);
    } else {
      for (std::size_t i : todo) report.failures.push_back({trackList[i].caption, why});
    }
  }
  if (report.stopReason.empty()) (void)commitBatch(trackList, drive, guard, report);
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
  if (!stopReason.empty()) {
    text += "The write stopped: " + stopReason + ".\n";
  } else if (!indexWritten) {
    text += "The track index H2.PL could not be written to the drive.\n";
  }
  return text;
}

}  // namespace tracks
