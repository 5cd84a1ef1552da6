// Conversion on a thread of its own, group by group, feeding the writer.
#include "ops/overlappedwrite.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <thread>

#include "device/subitems.h"
#include "ops/pendingconversion.h"

namespace ops {

namespace {

// Enough files per group that every core stays busy to its end.
constexpr std::size_t kFilesPerCore = 3;
// The writer wakes at least this often to pass on conversion progress, even when no group is
// ready.
constexpr std::chrono::milliseconds kTellEvery{100};

// Between the converting thread and the writer.
struct Handover {
  // Guards ready, finished and latest; stop is atomic so either thread can read it without the
  // lock.
  std::mutex lock;
  std::condition_variable changed;
  std::deque<PendingConversion> ready;
  bool finished = false;
  // Only the newest step is kept: a step not yet told is overwritten by the next.
  std::optional<ConvertStep> latest;  // not yet told
  std::atomic<bool> stop{false};
};

// The rows to convert, each source once, in the list's order, in groups.
std::vector<tracks::Rows> groupsOf(const tracks::Rows& rows) {
  // A group holds cores times three files: with 8 cores, 24 files per group.
  const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
  std::vector<tracks::Rows> groups;
  std::set<std::string> seen;
  for (const tracks::TrackRow& row : rows) {
    if (!row.pending() || !row.convert || !seen.insert(row.caption).second) continue;
    if (groups.empty() || groups.back().size() == cores * kFilesPerCore) groups.emplace_back();
    groups.back().push_back(row);
  }
  return groups;
}

void convertGroups(const std::vector<tracks::Rows>& groups, const convert::ConvertOptions& options,
                   const Levels& levels, Handover& h) {
  const int count = static_cast<int>(
      std::accumulate(groups.begin(), groups.end(), std::size_t{0},
                      [](std::size_t n, const tracks::Rows& g) { return n + g.size(); }));
  int before = 0;
  for (const tracks::Rows& group : groups) {
    if (h.stop) break;
    PendingConversion done = convertPending(
        group, options,
        [&](const ConvertStep& step) {
          ConvertStep overall = step;
          overall.file += before;
          overall.count = count;
          // Files of earlier groups count as done, plus this group's share: with 48 files, 24
          // before, a group of 24 and step.overall 0.5, overall is (24 + 12) / 48 = 0.75.
          overall.overall = (before + step.overall * static_cast<double>(group.size())) / count;
          const std::lock_guard hold(h.lock);
          h.latest = overall;
          return !h.stop;
        },
        levels);
    before += static_cast<int>(group.size());
    const std::lock_guard hold(h.lock);
    // A cancelled group's output is not handed over, and no later group starts.
    if (done.cancelled) break;
    h.ready.push_back(std::move(done));
    h.changed.notify_one();
  }
  // finished is set and notified even after a break or stop, so the writer's wait always ends.
  const std::lock_guard hold(h.lock);
  h.finished = true;
  h.changed.notify_one();
}

// The last batch decides indexWritten; nothingFits holds only while nothing at all has been
// written; a later error replaces an earlier one.
void addUp(TrackWriteReport& total, const TrackWriteReport& part) {
  total.written += part.written;
  total.noFreeNumber = total.noFreeNumber || part.noFreeNumber;
  total.cancelled = total.cancelled || part.cancelled;
  total.indexWritten = part.indexWritten;
  total.nothingFits = part.nothingFits && total.written == 0;
  total.driveChanged = total.driveChanged || part.driveChanged;
  total.refused.insert(total.refused.end(), part.refused.begin(), part.refused.end());
  total.warnings.insert(total.warnings.end(), part.warnings.begin(), part.warnings.end());
  if (!part.error.empty()) total.error = part.error;
}

bool stopped(const TrackWriteReport& report) {
  return report.cancelled || !report.error.empty() || report.noFreeNumber;
}

}  // namespace

TrackWriteReport writeWhileConverting(Workspace& ws, const tracks::WriteOptions& options,
                                      const Levels& levels, const ConvertProgress& converting,
                                      const WriteProgress& progress,
                                      const BatchWritten& batchWritten) {
  const std::vector<tracks::Rows> groups = groupsOf(ws.tracks);
  const int count = static_cast<int>(std::count_if(
      ws.tracks.begin(), ws.tracks.end(), [](const tracks::TrackRow& r) { return r.pending(); }));
  std::int64_t bytesTotal = 0;
  for (const tracks::TrackRow& row : ws.tracks) {
    // A size that does not parse adds 0, so the total may fall short of the bytes actually
    // written.
    if (row.pending()) bytesTotal += std::strtoll(row.sub[device::kFileSize].c_str(), nullptr, 10);
  }
  Handover h;
  bool cancelled = false;
  // Told on this thread, between the writer's own steps.
  const auto tell = [&] {
    std::optional<ConvertStep> step;
    {
      const std::lock_guard hold(h.lock);
      step.swap(h.latest);
    }
    cancelled = cancelled || (step && converting && !converting(*step));
    h.stop = h.stop || cancelled;
    return !cancelled;
  };
  TrackWriteReport total;
  std::int64_t bytesBefore = 0;
  std::int64_t bytesNow = 0;
  // Bytes of earlier batches are added to this batch's; the total shown is never less than what is
  // done.
  const WriteProgress along = [&](int done, int, std::int64_t bytesDone, std::int64_t) {
    bytesNow = bytesDone;
    const std::int64_t sum = bytesBefore + bytesDone;
    cancelled = cancelled || (progress && !progress(total.written + done, count, sum,
                                                    std::max(bytesTotal, sum)));
    return tell();
  };
  // bytesNow keeps the batch's last reported bytes, which move into bytesBefore once the batch is
  // written.
  const auto write = [&](const PendingConversion& converted) {
    bytesNow = 0;
    addUp(total, writeConvertedTracks(ws, options, converted, along, false, batchWritten));
    bytesBefore += bytesNow;
  };
  std::jthread converter([&] { convertGroups(groups, options.convert, levels, h); });
  const bool anyCopied = std::any_of(ws.tracks.begin(), ws.tracks.end(),
                                     [](const auto& r) { return r.pending() && !r.convert; });
  // The rows needing no conversion are written first, through any levelled copies, while the first
  // group converts.
  if (anyCopied) write(levelledCopies(ws.tracks, levels));
  while (!stopped(total) && !cancelled) {
    std::unique_lock wait(h.lock);
    h.changed.wait_for(wait, kTellEvery, [&h] { return !h.ready.empty() || h.finished; });
    if (h.ready.empty()) {
      // Nothing ready and the converter finished: every group has been written.
      if (h.finished) break;
      wait.unlock();
      (void)tell();
      continue;
    }
    PendingConversion next = std::move(h.ready.front());
    h.ready.pop_front();
    wait.unlock();
    write(next);
  }
  // Stops the converter before the join, since it refers to h and this function's locals.
  h.stop = true;
  converter.join();
  total.cancelled = total.cancelled || cancelled;
  return total;
}

}  // namespace ops
