// A small pool of readers over an index range.
#include "ops/parallelread.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace ops {

namespace {

// Enough readers to keep a USB stick's queue full; more only add threads.
constexpr unsigned kReaders = 8;
// Below this a pool costs more than it saves.
constexpr std::size_t kSerialBelow = 16;

}  // namespace

namespace {

bool forEachOn(unsigned helpers, std::size_t count, const std::function<void(std::size_t)>& each,
               const std::function<bool(int done, int count)>& progress) {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<bool> stop{false};
  const auto work = [&] {
    for (std::size_t i = next++; i < count && !stop; i = next++) {
      each(i);
      ++done;
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(helpers);
  for (unsigned t = 0; t < helpers; ++t) pool.emplace_back(work);
  // The calling thread works too, and reports between its own items.
  const int total = static_cast<int>(count);
  for (std::size_t i = next++; i < count && !stop; i = next++) {
    each(i);
    ++done;
    if (progress && !progress(static_cast<int>(done.load()), total)) stop = true;
  }
  for (std::thread& t : pool) t.join();
  return !stop;
}

}  // namespace

bool forEachInParallel(std::size_t count, const std::function<void(std::size_t)>& each,
                       const std::function<bool(int done, int count)>& progress) {
  return forEachOn(count < kSerialBelow ? 0 : kReaders - 1, count, each, progress);
}

bool forEachOnEveryCore(std::size_t count, const std::function<void(std::size_t)>& each,
                        const std::function<bool(int done, int count)>& progress) {
  const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
  return forEachOn(static_cast<unsigned>(std::min<std::size_t>(cores, count)) - (count > 0 ? 1 : 0),
                   count, each, progress);
}

}  // namespace ops
