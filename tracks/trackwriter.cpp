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
// And at most this much data waits for the flush, so the bar never runs far
// ahead of what is on the medium.
constexpr std::int64_t kBatchBytes = 32 << 20;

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

// A track copied under a temporary name, waiting for its batch to reach the medium.
struct Staged {
  std::size_t row;
  fs::path temp;
  std::int64_t size;
};

// Writes pending rows in two steps: the copy under a temporary name, then,
// once the batch is on the medium, the final name and the label. The empty
// text on success, else the reason, with every file of the attempt removed.
class RowWriter {
 public:
  RowWriter(const platform::Drive& drive, const WriteOptions& options, const Folders& folders,
            const std::vector<std::string>& stored)
      : drive_(drive), options_(options), folders_(folders), taken_(stored) {}

  // Set when 1 to 999 are all taken: the row stays pending and the rest wait.
  [[nodiscard]] bool full() const { return full_; }

  std::string stage(const TrackRow& row, std::size_t index, const platform::CopyProgress& onCopy,
                    std::vector<Staged>& staged) {
    const fs::path source(row.caption);
    std::string why;
    const auto temp =
        platform::copyToTemporary(source, folders_.music, source.filename().string(), onCopy, &why);
    if (!temp) return "the copy failed" + (why.empty() ? std::string() : " (" + why + ")");
    staged.push_back({index, *temp, platform::fileSize(*temp).value_or(0)});
    return {};
  }

  // The next free number, taken by a rename that never replaces a file (another
  // program may take a number meanwhile), then the label of that name.
  std::string place(TrackRow& row, const Staged& staged) {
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
      if (!platform::renameNoReplace(staged.temp, *track, &why)) {
        if (errno == EEXIST) {
          taken_.push_back(name);
          continue;
        }
        return "the copy could not be named (" + why + ")";
      }
      taken_.push_back(name);
      if (!device::WriteLabelFile(*label, "", row.sub, options_.format, options_.font)) {
        const std::string problem = folderProblem(folders_.info, device::kLabelRecordSize);
        (void)platform::removeFile(*track);
        return "its label file could not be written" +
               (problem.empty() ? std::string() : " (" + problem + ")");
      }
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

// The staged copies reach the medium, take their names and labels, and then
// the index names them: a kill at any moment leaves no index naming a file
// that is not whole, and no final name on a partial copy.
bool commitBatch(Rows& rows, std::vector<Staged>& staged, RowWriter& writer,
                 const platform::Drive& drive, const WriteGuard& guard, WriteReport& report) {
  if (!staged.empty()) {
    (void)platform::syncFileSystem(drive.root());  // a failure shows in the index write below
    if (guard) report.stopReason = guard();
    if (!report.stopReason.empty()) return false;
    for (const Staged& s : staged) {
      TrackRow& row = rows[s.row];
      const std::string source = row.caption;
      const std::string failure = writer.full() ? "no track number is free" : writer.place(row, s);
      if (failure.empty()) {
        ++report.written;
      } else {
        (void)platform::removeFile(s.temp);
        if (writer.full())
          report.noFreeNumber = true;
        else
          report.failures.push_back({source, failure});
      }
    }
    staged.clear();
    (void)platform::syncFileSystem(drive.root());
  }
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
  std::vector<Staged> staged;
  std::int64_t stagedBytes = 0;
  report.cancelled = progress && !progress(0, count, 0, total);
  auto lastCommit = Clock::now();
  for (int k = 0; k < count && !report.cancelled && !writer.full(); ++k) {
    if (guard) report.stopReason = guard();
    if (!report.stopReason.empty()) break;
    const std::size_t index = todo[static_cast<std::size_t>(k)];
    const TrackRow& row = rows[index];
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
    if (std::string failure = writer.stage(row, index, onCopy, staged); !failure.empty()) {
      report.failures.push_back({row.caption, failure});
    } else {
      stagedBytes += size;
    }
    done += size;
    report.cancelled = cancel || (progress && !progress(k + 1, count, done, total));
    if (!staged.empty() &&
        (Clock::now() - lastCommit >= kBatchTime || stagedBytes >= kBatchBytes)) {
      if (!commitBatch(rows, staged, writer, drive, guard, report)) break;
      stagedBytes = 0;
      lastCommit = Clock::now();
    }
  }
  if (report.stopReason.empty()) {
    (void)commitBatch(rows, staged, writer, drive, guard, report);
  }
  // Copies a stopped write leaves are temporary files: the next write removes them.
  for (const Staged& s : staged) (void)platform::removeFile(s.temp);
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
  // With tracks written, the last batch wrote the index; otherwise it is rewritten here.
  if (report.stopReason.empty() && (todo.empty() || !folders))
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
  if (!stopReason.empty()) {
    text += "The write stopped: " + stopReason + ".\n";
  } else if (!indexWritten) {
    text += "The track index H2.PL could not be written to the drive.\n";
  }
  return text;
}

}  // namespace tracks
