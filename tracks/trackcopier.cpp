// Copies the sources of a track write to hidden temporary names on a thread of its own.
#include "tracks/trackcopier.h"

#include <string_view>
#include <utility>

#include "platform/fileops.h"
#include "platform/medium.h"

namespace tracks {

namespace {

constexpr std::string_view kStem = "track";

}  // namespace

TrackCopier::TrackCopier(platform::Medium& medium, std::vector<std::filesystem::path> sources,
                         std::filesystem::path folder, std::int64_t aheadBytes)
    : medium_(medium),
      sources_(std::move(sources)),
      folder_(std::move(folder)),
      aheadBytes_(aheadBytes),
      thread_([this] { run(); }) {}

TrackCopier::~TrackCopier() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  // Joining first means the thread can push no more copies, so the loop below removes every copy
  // the writer never took.
  thread_.join();
  for (const Copied& copied : ready_) {
    if (copied.temp) (void)medium_.remove(*copied.temp);
  }
}

std::optional<TrackCopier::Copied> TrackCopier::next(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  // The predicate is checked before waiting, so a zero wait only looks at the queue; the call
  // gives nullopt only if the time passes with nothing ready.
  if (!changed_.wait_for(lock, wait, [this] { return !ready_.empty(); })) return std::nullopt;
  Copied copied = std::move(ready_.front());
  ready_.pop_front();
  return copied;
}

void TrackCopier::flushed(std::int64_t bytes) {
  {
    const std::lock_guard lock(mutex_);
    // bytes is a running total that replaces the old value rather than adding to it.
    flushedBytes_ = bytes;
  }
  changed_.notify_all();
}

void TrackCopier::hold() {
  std::unique_lock lock(mutex_);
  held_ = true;
  // Setting held_ first keeps run() from starting another copy, so once copying_ is false nothing
  // is being written until release().
  changed_.wait(lock, [this] { return !copying_; });
}

void TrackCopier::release() {
  {
    const std::lock_guard lock(mutex_);
    held_ = false;
  }
  changed_.notify_all();
}

void TrackCopier::run() {
  for (const std::filesystem::path& source : sources_) {
    {
      std::unique_lock lock(mutex_);
      // Data not yet flushed is what a pulled stick loses: keep it bounded.
      changed_.wait(
          lock, [this] { return stop_ || (!held_ && copiedBytes_ - flushedBytes_ < aheadBytes_); });
      if (stop_) return;
      // Set under the same lock as the check, so hold() cannot miss a copy that is about to start.
      copying_ = true;
    }
    Copied copied = copyOne(source);
    {
      const std::lock_guard lock(mutex_);
      copiedBytes_ += copied.size;
      copying_ = false;
      // One thread copies in sequence, so ready_ keeps the order of sources_.
      ready_.push_back(std::move(copied));
    }
    changed_.notify_all();
  }
}

TrackCopier::Copied TrackCopier::copyOne(const std::filesystem::path& source) {
  Copied copied;
  if (!platform::fileExists(source)) {
    copied.failure = "the file no longer exists";
    return copied;
  }
  // A size that cannot be read counts as 0 toward the limit.
  copied.size = platform::fileSize(source).value_or(0);
  // A stop cancels the copy in flight; it removes its own temporary file.
  const platform::CopyProgress stillWanted = [this](std::int64_t) {
    const std::lock_guard lock(mutex_);
    return !stop_;
  };
  std::string why;
  copied.temp = medium_.copyToTemporary(source, folder_, kStem, stillWanted, &why);
  if (!copied.temp) copied.failure = "the copy failed" + (why.empty() ? "" : " (" + why + ")");
  return copied;
}

}  // namespace tracks
