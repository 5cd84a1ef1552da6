// Writing the track list to the device: pending tracks and the track index.
#include "tracks/trackwriter.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "device/indexfile.h"
#include "device/labelfile.h"
#include "device/labelrenderer.h"
#include "platform/asciifold.h"
#include "platform/diskspace.h"
#include "platform/drive.h"
#include "platform/fileops.h"
#include "platform/medium.h"
#include "tracks/capacity.h"
#include "tracks/trackcopier.h"

namespace fs = std::filesystem;

namespace tracks {

namespace {

constexpr std::string_view kDeviceFolders[] = {"\\INFO", "\\MUSIC", "\\PLAYLIST"};
// How long copied tracks may wait for the index to name them: a kill loses
// at most this much work, and the index is not rewritten per track.
constexpr std::chrono::milliseconds kBatchTime{1000};
// And at most this much data waits for the flush, so the bar never runs far
// ahead of what is on the medium.
constexpr std::int64_t kBatchBytes = 32 << 20;
// The copier runs at most this far ahead of what is on the medium.
constexpr std::int64_t kCopyAhead = 2 * kBatchBytes;
// How often a wait for a copy looks at the progress (a cancel, say).
constexpr std::chrono::milliseconds kProgressTick{50};

// Names of temporary files on the drive: fixed ASCII, whatever the source is called.
constexpr std::string_view kLabelStem = "label";

// Why nothing could be written into the folder, as the system words it.
std::string folderProblem(platform::Medium& medium, const fs::path& folder) {
  if (::access(folder.c_str(), W_OK) != 0) return std::strerror(errno);
  if (medium.space(folder).free == 0) return std::strerror(ENOSPC);
  return {};
}

struct Folders {
  fs::path music;
  fs::path info;
};

// Makes the three folders; nullopt with the reason when tracks cannot go there.
std::optional<Folders> forceFolders(const platform::Drive& drive, platform::Medium& medium,
                                    std::string& why) {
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
    const std::string problem = folderProblem(medium, drive.root());
    if (!problem.empty()) why += " (" + problem + ")";
  } else {
    return Folders{*music, *info};
  }
  return std::nullopt;
}

// A track and its label under temporary names, waiting for their batch to reach the medium.
struct Staged {
  std::size_t row;
  fs::path temp;
  fs::path label;
  std::int64_t size;
};

// Writes pending rows in two steps: the copy and the label under temporary
// names, then, once the batch is on the medium, their final names. The empty
// text on success, else the reason, with every file of the attempt removed.
class RowWriter {
 public:
  RowWriter(const platform::Drive& drive, platform::Medium& medium, const WriteOptions& options,
            const Folders& folders, const std::vector<std::string>& stored)
      : drive_(drive), medium_(medium), options_(options), folders_(folders), stored_(stored) {}

  // Set when 1 to 999 are all taken: the row stays pending and the rest wait.
  [[nodiscard]] bool full() const { return full_; }

  // The label of a copied track, drawn now (it does not depend on the number
  // the track will get) and written under a temporary name beside the labels.
  std::string stage(const TrackRow& row, std::size_t index, const fs::path& temp, std::int64_t size,
                    TrackCopier& copier, std::vector<Staged>& staged) {
    std::string why;
    const auto record = device::renderTrackLabel(row.sub, options_.format, options_.font);
    const auto write = [&] {
      return medium_.writeTemporary(folders_.info, kLabelStem, *record, &why);
    };
    auto label = record ? write() : std::optional<fs::path>();
    if (record && !label) {
      // A copy of the next track may hold the last free space, and give it
      // back when it fails: the label tries again once that copy is over.
      copier.hold();
      label = write();
      copier.release();
    }
    if (!label) {
      (void)medium_.remove(temp);
      const std::string problem = record ? why : device::labelEngineProblem();
      return "its label file could not be written" +
             (problem.empty() ? std::string() : " (" + problem + ")");
    }
    staged.push_back({index, temp, *label, size});
    return {};
  }

  // The staged files' data on the medium, before any of them takes its name.
  [[nodiscard]] bool flushData(const std::vector<Staged>& staged, std::string& why) const {
    if (!medium_.flushesEachFile()) return medium_.flushAll(drive_.root(), &why);
    for (const Staged& s : staged) {
      if (!medium_.flushFile(s.temp, &why) || !medium_.flushFile(s.label, &why)) return false;
    }
    return true;
  }

  // The names the batch took, on the medium before the index names them.
  [[nodiscard]] bool flushNames(std::string& why) const {
    return medium_.flushFolder(folders_.music, &why) && medium_.flushFolder(folders_.info, &why);
  }

  // A staged track and its label that will not be named.
  void discard(const Staged& staged) const {
    (void)medium_.remove(staged.temp);
    (void)medium_.remove(staged.label);
  }

  // Numbers are taken from one listing of the folder per batch, and labels
  // are matched against one listing of theirs: a lookup of a name not there
  // yet would list the folder for each track.
  void startBatch() {
    names_.emplace(drive_, device::kMusicFolder, device::kTrackPattern, stored_);
    labels_.clear();
    labelEntries_.clear();
    std::error_code ec;
    for (fs::directory_iterator it(folders_.info, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      std::string& kept = labels_[platform::lowerAscii(name)];
      if (kept.empty() || name < kept) kept = name;
      labelEntries_.insert(std::move(name));
    }
  }

  // The next free number, taken by a rename that never replaces a file (another
  // program may take a number meanwhile), then the label of that name.
  std::string place(TrackRow& row, const Staged& staged) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const std::string name = names_->take();
      if (name == device::kNoFreeName) {
        full_ = true;
        return "no track number is free";
      }
      // No entry of the folder matches the name in any case: it can be made as it is.
      const fs::path track = folders_.music / name;
      const fs::path label = folders_.info / labelName(name);
      std::string why;
      if (!medium_.renameNoReplace(staged.temp, track, &why)) {
        if (errno == EEXIST) continue;
        return "the copy could not be named (" + why + ")";
      }
      stored_.push_back(name);
      if (!medium_.renameOver(staged.label, label, &why)) {
        (void)medium_.remove(track);
        return "its label file could not be written (" + why + ")";
      }
      row.sub[device::kStatus] = device::kStoredMarker;
      row.caption = name;
      row.convert = false;
      return {};
    }
    return "no free track name could be taken";
  }

 private:
  static constexpr int kNameAttempts = 20;
  const platform::Drive& drive_;
  platform::Medium& medium_;
  const WriteOptions& options_;
  const Folders& folders_;
  std::vector<std::string> stored_;
  // The label's entry as the folder spells it (a stale label is replaced), else the name.
  [[nodiscard]] std::string labelName(const std::string& name) const {
    // The exact name first, else the first in byte order, as a device lookup takes it.
    if (labelEntries_.contains(name)) return name;
    const auto it = labels_.find(platform::lowerAscii(name));
    return it == labels_.end() ? name : it->second;
  }

  std::optional<device::FreeFileNames> names_;
  std::map<std::string, std::string> labels_;  // case-folded name -> the folder's entry
  std::set<std::string> labelEntries_;
  bool full_ = false;
};

// The file a pending row's track is copied from: its converted MP3 for a
// row to be converted (none when its conversion failed), a levelled copy of
// an MP3 when there is one, else its caption.
std::optional<fs::path> sourceOf(const TrackRow& row, const ConvertedSources& converted) {
  const auto it = converted.find(row.caption);
  if (it == converted.end()) {
    if (!row.convert) return fs::path(row.caption);
    return std::nullopt;
  }
  return it->second;
}

std::vector<std::size_t> pendingRows(const Rows& rows, const ConvertedSources& converted) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].pending() && sourceOf(rows[i], converted)) out.push_back(i);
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

std::int64_t sourceBytes(const std::vector<fs::path>& sources) {
  std::int64_t total = 0;
  for (const fs::path& source : sources) total += platform::fileSize(source).value_or(0);
  return total;
}

bool writeIndex(platform::Medium& medium, const platform::Drive& drive, const Rows& rows) {
  return device::writeTrackIndex(medium, drive, storedNames(rows));
}

// What one write works with, and what it has told so far.
struct WriteRun {
  Rows& rows;
  const platform::Drive& drive;
  platform::Medium& medium;
  const WriteGuard& guard;
  const BatchWritten& batchWritten;
  WriteReport& report;
  std::vector<WrittenTrack> unnamed = {};  // stored, but no index names them yet

  // True, with the reason kept, when the write must stop. The guard's reason
  // (a drive pulled) comes first: the failure is then only what it caused.
  bool stop(std::string failure = {}) {
    if (guard) report.stopReason = guard();
    if (report.stopReason.empty()) report.stopReason = std::move(failure);
    return !report.stopReason.empty();
  }

  // The index, rewritten; those it names for the first time are told.
  bool commitIndex() {
    if (stop()) return false;
    report.indexWritten = writeIndex(medium, drive, rows);
    if (!report.indexWritten) {
      (void)stop();  // a pulled drive says so instead
      return false;
    }
    if (batchWritten && !unnamed.empty()) batchWritten(unnamed);
    unnamed.clear();
    return true;
  }
};

// Each staged copy takes its name and its label's; a failure is the row's,
// unless the drive went meanwhile. False when the write must stop.
bool placeBatch(WriteRun& run, std::vector<Staged>& staged, RowWriter& writer) {
  writer.startBatch();
  for (std::size_t k = 0; k < staged.size(); ++k) {
    const Staged& s = staged[k];
    TrackRow& row = run.rows[s.row];
    const std::string source = row.caption;
    const std::string failure = writer.full() ? "no track number is free" : writer.place(row, s);
    if (failure.empty()) {
      ++run.report.written;
      run.unnamed.push_back({row.caption, source});
      continue;
    }
    writer.discard(s);
    if (writer.full()) {
      run.report.noFreeNumber = true;
    } else if (run.stop()) {
      staged.erase(staged.begin(), staged.begin() + static_cast<std::ptrdiff_t>(k + 1));
      return false;
    } else {
      run.report.failures.push_back({source, failure});
    }
  }
  staged.clear();
  return true;
}

// The staged copies reach the medium, take their names and labels, and then
// the index names them: a kill or a power cut at any moment leaves no index
// naming a file that is not whole, and no final name on a partial copy.
bool commitBatch(WriteRun& run, std::vector<Staged>& staged, RowWriter& writer) {
  if (!staged.empty()) {
    std::string why;
    if (!writer.flushData(staged, why))
      return !run.stop("the copies could not be flushed to the drive (" + why + ")");
    if (run.stop() || !placeBatch(run, staged, writer)) return false;
    // The names, not the whole file system: that would also wait for the
    // copies the copier has made of the next batch meanwhile.
    if (!writer.flushNames(why))
      return !run.stop("the new names could not be flushed to the drive (" + why + ")");
  }
  return run.commitIndex();
}

std::vector<fs::path> sourcesOf(const Rows& rows, const std::vector<std::size_t>& todo,
                                const ConvertedSources& converted) {
  std::vector<fs::path> sources;
  sources.reserve(todo.size());
  for (std::size_t i : todo) sources.push_back(*sourceOf(rows[i], converted));
  return sources;
}

// The pending rows there is room for, in order; the others are refused with the reason.
std::vector<std::size_t> rowsWithRoom(WriteRun& run, const std::vector<std::size_t>& todo,
                                      const ConvertedSources& converted) {
  // The index the write leaves, with a name of the same length for each row.
  std::vector<std::string> names = storedNames(run.rows);
  names.resize(names.size() + todo.size(), "TRACK000.MP3");
  const auto indexBytes = static_cast<std::int64_t>(device::encodeTrackIndex(names).size());
  RoomBudget budget(run.medium.space(run.drive.root()), indexBytes);
  std::vector<std::size_t> fitting;
  for (std::size_t i : todo) {
    const std::int64_t size = platform::fileSize(*sourceOf(run.rows[i], converted)).value_or(0);
    if (budget.take(size))
      fitting.push_back(i);
    else
      run.report.failures.push_back({run.rows[i].caption, budget.refusal(size)});
  }
  return fitting;
}

void writeRows(WriteRun& run, const std::vector<std::size_t>& todo, const Folders& folders,
               const WriteOptions& options, const WriteProgress& progress,
               const ConvertedSources& converted) {
  using Clock = std::chrono::steady_clock;
  Rows& rows = run.rows;
  WriteReport& report = run.report;
  const int count = static_cast<int>(todo.size());
  const std::vector<fs::path> sources = sourcesOf(rows, todo, converted);
  const std::int64_t total = sourceBytes(sources);
  std::int64_t done = 0;     // bytes of the sources dealt with
  std::int64_t flushed = 0;  // of them, those whose batch reached the medium
  int dealt = 0;
  RowWriter writer(run.drive, run.medium, options, folders, storedNames(rows));
  std::vector<Staged> staged;
  report.cancelled = progress && !progress(0, count, 0, total);
  TrackCopier copier(run.medium, report.cancelled ? std::vector<fs::path>() : sources,
                     folders.music, kCopyAhead);
  auto lastCommit = Clock::now();
  for (int k = 0; k < count && !report.cancelled && !writer.full(); ++k) {
    std::optional<TrackCopier::Copied> copied;
    while (!report.cancelled && !(copied = copier.next(kProgressTick)))
      report.cancelled = progress && !progress(k, count, flushed, total);
    if (!copied) break;
    if (run.stop()) {
      if (copied->temp) (void)run.medium.remove(*copied->temp);
      break;
    }
    dealt = k + 1;
    const std::size_t index = todo[static_cast<std::size_t>(k)];
    std::string failure = copied->failure;
    if (failure.empty())
      failure = writer.stage(rows[index], index, *copied->temp, copied->size, copier, staged);
    // A drive pulled during the copy fails it: that is the one thing to say.
    if (!failure.empty() && run.stop()) break;
    if (!failure.empty()) report.failures.push_back({rows[index].caption, failure});
    done += copied->size;
    if (staged.empty()) {
      flushed = done;  // nothing of it waits for the medium
      copier.flushed(flushed);
    } else if (Clock::now() - lastCommit >= kBatchTime || done - flushed >= kBatchBytes) {
      if (!commitBatch(run, staged, writer)) break;
      flushed = done;
      copier.flushed(flushed);
      lastCommit = Clock::now();
    }
    report.cancelled = progress && !progress(k + 1, count, flushed, total);
  }
  if (report.stopReason.empty() && commitBatch(run, staged, writer)) {
    flushed = done;
    if (progress) (void)progress(dealt, count, flushed, total);  // too late to cancel
  }
  // Files a stopped write leaves are temporary: the next write removes them.
  for (const Staged& s : staged) writer.discard(s);
}

}  // namespace

WriteReport writePendingTracks(Rows& trackList, const platform::Drive& drive,
                               const WriteOptions& options, const WriteProgress& progress,
                               const WriteGuard& guard, const ConvertedSources& converted,
                               const BatchWritten& batchWritten) {
  WriteReport report;
  platform::PosixMedium kernel(platform::PosixMedium::needsEachFileFlushed(drive.root()));
  platform::Medium& medium = options.medium != nullptr ? *options.medium : kernel;
  WriteRun run{trackList, drive, medium, guard, batchWritten, report};
  if (run.stop()) return report;
  const std::vector<std::size_t> pending = pendingRows(trackList, converted);
  const std::vector<std::size_t> todo = rowsWithRoom(run, pending, converted);
  // Nothing fits: the drive is left as it was.
  if (!pending.empty() && todo.empty()) {
    report.nothingFits = true;
    return report;
  }
  // The folders are made sure of on every write, even with nothing pending.
  std::string why;
  const auto folders = forceFolders(drive, medium, why);
  if (!todo.empty()) {
    if (folders) {
      writeRows(run, todo, *folders, options, progress, converted);
    } else {
      for (std::size_t i : todo) report.failures.push_back({trackList[i].caption, why});
    }
  }
  // With tracks written, the last batch wrote the index; otherwise it is rewritten here.
  if (report.stopReason.empty() && (todo.empty() || !folders)) (void)run.commitIndex();
  return report;
}

std::string WriteReport::message() const {
  std::string text;
  if (!failures.empty()) {
    text += "These files were not written to the drive:\n";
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
  } else if (!indexWritten && !nothingFits &&
             !(cancelled && written == 0)) {  // a cancel first leaves the old one
    text += "The track index H2.PL could not be written to the drive.\n";
  }
  return text;
}

}  // namespace tracks
