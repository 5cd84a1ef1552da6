// Copies the sources of a track write to hidden temporary names on a thread of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class Medium;
}

namespace tracks {

// While the writer draws labels and waits for a batch to reach the medium,
// the next sources are copied: the disk is kept busy the whole time. The
// copies come out in the order of the sources.
class TrackCopier {
 public:
  struct Copied {
    std::optional<std::filesystem::path> temp;  // nullopt when the copy failed
    std::string failure;                        // why, in plain words
    std::int64_t size = 0;                      // bytes of the source
  };

  // Copies into folder of the medium, running at most aheadBytes past what the
  // writer has flushed. The temporary names come from a fixed stem, never
  // from the source's name (which the drive may refuse, or find too long).
  TrackCopier(platform::Medium& medium, std::vector<std::filesystem::path> sources,
              std::filesystem::path folder, std::int64_t aheadBytes);
  // Stops the copying and removes every copy the writer has not taken.
  ~TrackCopier();
  TrackCopier(const TrackCopier&) = delete;
  TrackCopier& operator=(const TrackCopier&) = delete;

  // The next copy, waiting at most `wait`; nullopt when it is not ready yet.
  [[nodiscard]] std::optional<Copied> next(std::chrono::milliseconds wait);
  // Bytes of the sources that are on the medium now.
  void flushed(std::int64_t bytes);
  // Keeps the next copy from starting and waits for the one under way, whose
  // failure gives its space back; release() lets the copying go on.
  void hold();
  void release();

 private:
  void run();
  Copied copyOne(const std::filesystem::path& source);

  platform::Medium& medium_;
  const std::vector<std::filesystem::path> sources_;
  const std::filesystem::path folder_;
  const std::int64_t aheadBytes_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Copied> ready_;
  std::int64_t copiedBytes_ = 0;
  std::int64_t flushedBytes_ = 0;
  bool stop_ = false;
  bool held_ = false;
  bool copying_ = false;
  std::thread thread_;  // last: starts once everything above is set up
};

}  // namespace tracks
