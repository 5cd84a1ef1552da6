// The parallel batch of conversions: workers per core, progress on the caller's thread.
#include "ops/conversion.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <utility>

#include "convert/transcoder.h"

namespace fs = std::filesystem;

namespace ops {

namespace {

// The longest the caller's thread waits between progress reports while no worker finishes.
constexpr auto kReportEvery = std::chrono::milliseconds(100);
// Leaves room in a file name for the ".mp3", a " (n)" and the temporary name around it.
constexpr std::size_t kMaxStemBytes = 200;
// The problem text of each file whose result a cancel throws away.
constexpr char kCancelled[] = "cancelled";
constexpr std::string_view kFolderStem = "trackdeck-convert-";
constexpr std::size_t kMkdtempSuffix = 6;  // XXXXXX

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

// The owner's process id of "trackdeck-convert-<pid>-XXXXXX"; 0 for any other name.
pid_t ownerOf(std::string_view name) {
  // The name needs at least one digit and the dash before the six random characters mkdtemp fills
  // in; "trackdeck-convert-42-abcdef" gives 42.
  if (!name.starts_with(kFolderStem) || name.size() < kFolderStem.size() + kMkdtempSuffix + 2)
    return 0;
  const std::string_view pid =
      name.substr(kFolderStem.size(), name.size() - kFolderStem.size() - kMkdtempSuffix - 1);
  // At most nine digits, so stol never overflows; "0" still yields 0 and counts as no owner.
  if (name[name.size() - kMkdtempSuffix - 1] != '-' || !allDigits(pid) || pid.size() > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(pid)));
}

// A stem cut to the limit without splitting a UTF-8 character.
std::string shortStem(const fs::path& source) {
  std::string stem = source.stem().string();
  // A stem within the limit is kept whole, and an empty one becomes "track".
  if (stem.size() <= kMaxStemBytes) return stem.empty() ? "track" : stem;
  std::size_t size = kMaxStemBytes;
  while (size > 0 && (static_cast<unsigned char>(stem[size]) & 0xC0) == 0x80) --size;
  return stem.substr(0, size);
}

}  // namespace

int ConvertedFolder::removeStale(const fs::path& parent) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t owner = ownerOf(it->path().filename().string());
    struct stat st {};
    // lstat: a link of that name is not followed, and only our own folders go.
    if (owner <= 0 || owner == ::getpid() || ::lstat(it->path().c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
      continue;
    // Signal 0 only probes: a folder goes only when the owner is reported gone (ESRCH); a live
    // process or a refused probe keeps it.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    std::error_code removing;
    if (fs::remove_all(it->path(), removing) > 0 && !removing) ++removed;
  }
  return removed;
}

ConvertedFolder ConvertedFolder::create(std::string* why) {
  std::error_code ec;
  const fs::path parent = fs::temp_directory_path(ec);
  // When no temporary path is known, cleanup is skipped and the check below fails with that error.
  if (!ec) (void)removeStale(parent);  // a killed run's leftovers; what stays is no one's loss
  std::string name =
      (parent / (std::string(kFolderStem) + std::to_string(::getpid()) + "-XXXXXX")).string();
  // mkdtemp fills in the X's in place, so name becomes the folder's real path.
  if (ec || ::mkdtemp(name.data()) == nullptr) {
    if (why != nullptr)
      *why = "cannot create a temporary folder: " + (ec ? ec.message() : std::strerror(errno));
    // An empty folder object signals the failure; run checks empty().
    return {};
  }
  return ConvertedFolder(name);
}

ConvertedFolder::~ConvertedFolder() { remove(); }

// The source is left with an empty path, so its destructor deletes nothing.
ConvertedFolder::ConvertedFolder(ConvertedFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

ConvertedFolder& ConvertedFolder::operator=(ConvertedFolder&& other) noexcept {
  if (this != &other) {
    // The folder held before is deleted before the other's path is taken over.
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

void ConvertedFolder::remove() {
  if (path_.empty()) return;
  std::error_code ec;
  // Errors are ignored and the path cleared either way, so a second remove does nothing.
  fs::remove_all(path_, ec);
  path_.clear();
}

Conversion::Conversion(std::vector<fs::path> sources, const convert::ConvertOptions& options)
    : options_(options) {
  results_.reserve(sources.size());
  for (fs::path& source : sources) results_.push_back({std::move(source), {}, {}, {}});
  // One gain per source, 0 dB unless set; convertOne reads it by the file's index.
  gains_.assign(results_.size(), 0.0);
}

// Names are fixed before the workers start, so two sources of one name never race.
void Conversion::assignOutputs() {
  std::set<std::string> taken;
  for (ConvertedFile& file : results_) {
    const std::string stem = shortStem(file.source);
    std::string name = stem + ".mp3";
    // Names match exactly: "a.wav" and "a.flac" give "a.mp3" and "a (2).mp3".
    for (int n = 2; !taken.insert(name).second; ++n)
      name = stem + " (" + std::to_string(n) + ").mp3";
    file.output = folder_.path() / name;
  }
}

void Conversion::convertOne(std::size_t index, std::vector<std::atomic<double>>& fractions) {
  ConvertedFile& file = results_[index];
  convert::ConvertControl control;
  control.cancel = &cancel_;
  // Each worker writes only its own file's atomic slot; the vector lives in run until every worker
  // has joined.
  control.progress = [&fractions, index](double fraction) { fractions[index] = fraction; };
  convert::ConvertOptions options = options_;
  options.gainDb = gains_[index];
  const convert::ConvertResult result =
      convert::convertToMp3(file.source, file.output, options, control);
  if (!result.ok) {
    file.output.clear();
    file.problem = result.problem;
  }
  file.warning = result.warning;
  // A failed file is done too, as far as the gauge goes.
  fractions[index] = 1.0;
}

void Conversion::discardOutputs() {
  for (ConvertedFile& file : results_) {
    // A file that failed on its own keeps its reason.
    if (file.ok() || file.problem.empty()) file.problem = kCancelled;
    file.output.clear();
  }
  // Replacing the folder deletes it with every output, finished ones included.
  folder_ = {};
}

bool Conversion::run(const ConversionReport& report) {
  std::string why;
  folder_ = ConvertedFolder::create(&why);
  if (folder_.empty()) {
    for (ConvertedFile& file : results_) file.problem = why;
    return false;
  }
  assignOutputs();
  const std::size_t count = results_.size();
  // With no sources nothing starts and the run succeeds.
  if (count == 0) return true;
  std::vector<std::atomic<double>> fractions(count);
  std::vector<double> reported(count, 0.0);
  std::atomic<std::size_t> next{0};
  std::mutex lock;
  std::condition_variable finished;
  // hardware_concurrency may report 0; the clamp gives at least one worker and never more workers
  // than files.
  std::size_t active = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, count);
  const auto work = [&] {
    // next++ hands out each index once; after a cancel, workers take no new file, while a running
    // conversion sees cancel_ through its control.
    for (std::size_t i = next++; i < count && !cancel_; i = next++) convertOne(i, fractions);
    // active drops under the lock, so the waiting loop below cannot miss the last worker leaving.
    const std::lock_guard hold(lock);
    --active;
    finished.notify_one();
  };
  std::vector<std::jthread> workers;
  for (std::size_t t = active; t > 0; --t) workers.emplace_back(work);

  const auto tell = [&] {
    // total is summed once per call, so every report of one call carries the same overall mean
    // over files.
    const double total = std::accumulate(fractions.begin(), fractions.end(), 0.0);
    for (std::size_t i = 0; i < count; ++i) {
      const double fraction = fractions[i];
      if (fraction == reported[i]) continue;
      reported[i] = fraction;
      // A report returning false cancels the whole batch.
      if (report && !report({i, fraction, total / static_cast<double>(count)})) cancel_ = true;
    }
  };
  std::unique_lock wait(lock);
  while (active > 0) {
    // Wakes when a worker leaves or after the interval; the lock is released around tell so
    // workers can leave while the callback runs.
    finished.wait_for(wait, kReportEvery);
    wait.unlock();
    tell();
    wait.lock();
  }
  wait.unlock();
  // Clearing the jthreads joins them.
  workers.clear();
  // Fractions set after the loop's last tell are reported once every worker has stopped.
  if (!cancel_) tell();
  if (cancel_) discardOutputs();
  return !cancel_;
}

}  // namespace ops
