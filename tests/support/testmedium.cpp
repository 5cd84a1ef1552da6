// A medium for tests over a real folder: room in clusters, written apart from durable, and a plug.
#include "tests/support/testmedium.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// errno is set to the same cause as the text, for callers that read errno. It always returns false
// so it can end an && or || chain.
bool failWith(std::string* why, const char* what, int error) {
  errno = error;
  if (why != nullptr) *why = std::string(what) + ": " + std::strerror(error);
  return false;
}

std::optional<std::string> bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // nullopt tells a missing file apart from an empty one; the saved bytes let powerCut restore
  // what a rename or remove destroyed.
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void putBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TestMedium::TestMedium(fs::path root, std::int64_t cluster, std::int64_t clusters)
    : root_(std::move(root)), cluster_(cluster), clusters_(clusters) {}

// unplugAfter(2) lets two more changing calls succeed and fails the third. Zero or less unplugs at
// once.
void TestMedium::unplugAfter(int calls) {
  const std::lock_guard lock(mutex_);
  callsLeft_ = calls;
  unplugged_ = calls <= 0;
}

bool TestMedium::unplugged() const {
  const std::lock_guard lock(mutex_);
  return unplugged_;
}

void TestMedium::failFlushes(int error) {
  const std::lock_guard lock(mutex_);
  flushError_ = error;
}

bool TestMedium::flushed(std::string* why) {
  // A flush passes plugged(false), so it never uses up one of the calls left.
  return plugged(false, why) && (flushError_ == 0 || failWith(why, "fsync", flushError_));
}

// The caller must hold mutex_. Trace with callsLeft_ 1: the first call drops it to 0 and succeeds;
// the next sets unplugged_, drops it to -1 and fails. After that unplugged_ stays true.
bool TestMedium::plugged(bool changes, std::string* why) {
  if (!unplugged_ && changes && callsLeft_ >= 0) {
    if (callsLeft_ == 0) unplugged_ = true;
    --callsLeft_;
  }
  return !unplugged_ || failWith(why, "write", ENODEV);
}

std::int64_t TestMedium::usedClusters() const {
  std::int64_t used = 0;
  std::error_code ec;
  // The root itself is not counted. Each folder costs one cluster and each file is rounded up:
  // with 4096-byte clusters, 0 bytes costs 0, 1 costs 1 and 4097 costs 2.
  for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec)) {
      ++used;
    } else if (it->is_regular_file(ec)) {
      const auto size = static_cast<std::int64_t>(it->file_size(ec));
      used += (size + cluster_ - 1) / cluster_;
    }
  }
  return used;
}

bool TestMedium::roomFor(std::int64_t bytes, std::string* why) const {
  // Example: 10 clusters of 4096 with 7 used leaves 3 free. 12288 bytes fits, but 12289 needs 4
  // and fails with ENOSPC.
  if ((bytes + cluster_ - 1) / cluster_ <= clusters_ - usedClusters()) return true;
  return failWith(why, "write", ENOSPC);
}

// A new file's data stays dirty until flushFile, and its name stays undoable until its folder is
// flushed.
void TestMedium::made(const fs::path& path) {
  dirty_.insert(path);
  names_.push_back({path.parent_path(), path, {}, std::nullopt});
}

void TestMedium::renamed(const fs::path& from, const fs::path& to,
                         std::optional<std::string> replaced) {
  // The new name is dirty only if the old one was.
  if (dirty_.erase(from) > 0) dirty_.insert(to);
  names_.push_back({to.parent_path(), to, from, std::move(replaced)});
}

std::optional<fs::path> TestMedium::copyToTemporary(const fs::path& src, const fs::path& folder,
                                                    std::string_view stem,
                                                    const platform::CopyProgress& progress,
                                                    std::string* why) {
  const std::lock_guard lock(mutex_);
  // The plug is counted before room is checked, so a write refused for room still uses up a call.
  if (!plugged(true, why)) return std::nullopt;
  std::error_code ec;
  if (!roomFor(static_cast<std::int64_t>(fs::file_size(src, ec)), why)) return std::nullopt;
  // The real copy is done by platform; the medium only records what it made.
  auto temp = platform::copyToTemporary(src, folder, stem, progress, why);
  if (temp) made(*temp);
  return temp;
}

std::optional<fs::path> TestMedium::writeTemporary(const fs::path& folder, std::string_view stem,
                                                   std::string_view bytes, std::string* why) {
  const std::lock_guard lock(mutex_);
  if (!plugged(true, why)) return std::nullopt;
  if (!roomFor(static_cast<std::int64_t>(bytes.size()), why)) return std::nullopt;
  auto temp = platform::writeTemporary(folder / stem, bytes, why);
  if (temp) made(*temp);
  return temp;
}

bool TestMedium::flushFile(const fs::path& path, std::string* why) {
  const std::lock_guard lock(mutex_);
  if (!flushed(why)) return false;
  dirty_.erase(path);
  return true;
}

bool TestMedium::flushFolder(const fs::path& folder, std::string* why) {
  const std::lock_guard lock(mutex_);
  if (!flushed(why)) return false;
  // Only changes recorded under exactly this folder path become durable.
  std::erase_if(names_, [&folder](const NameChange& c) { return c.folder == folder; });
  return true;
}

bool TestMedium::flushAll(const fs::path&, std::string* why) {
  const std::lock_guard lock(mutex_);
  if (!flushed(why)) return false;
  // In each-file mode flushAll succeeds, but no pending data or name becomes durable.
  if (eachFile_) return true;  // accepted, and nothing reaches the medium
  dirty_.clear();
  names_.clear();
  return true;
}

bool TestMedium::renameNoReplace(const fs::path& from, const fs::path& to, std::string* why) {
  const std::lock_guard lock(mutex_);
  if (!plugged(true, why)) return false;
  if (!platform::renameNoReplace(from, to, why)) return false;
  renamed(from, to, std::nullopt);
  return true;
}

bool TestMedium::renameOver(const fs::path& from, const fs::path& to, std::string* why) {
  const std::lock_guard lock(mutex_);
  if (!plugged(true, why)) return false;
  // The old target's bytes are saved before they are overwritten, so Undone can put them back.
  std::optional<std::string> replaced = bytesOf(to);
  if (!platform::renameOver(from, to, why)) return false;
  renamed(from, to, std::move(replaced));
  return true;
}

bool TestMedium::remove(const fs::path& path) {
  const std::lock_guard lock(mutex_);
  if (!plugged(true, nullptr)) return false;
  std::optional<std::string> bytes = bytesOf(path);
  if (!platform::removeFile(path)) return false;
  dirty_.erase(path);
  // An unlink is recorded with no made name, the removed name as was, and its bytes.
  names_.push_back({path.parent_path(), {}, path, std::move(bytes)});
  return true;
}

platform::DiskSpace TestMedium::space(const fs::path&) {
  const std::lock_guard lock(mutex_);
  if (unplugged_) return {};
  // Total, free and cluster size, all in bytes, from the same cluster count as roomFor.
  return {clusters_ * cluster_, (clusters_ - usedClusters()) * cluster_, cluster_};
}

void TestMedium::powerCut(Names names) {
  const std::lock_guard lock(mutex_);
  unplugged_ = true;
  // Unflushed files keep their names but lose their data, and the drive stays unplugged
  // afterwards.
  for (const fs::path& path : dirty_) {
    std::error_code ec;
    if (fs::exists(path, ec)) fs::resize_file(path, 0, ec);
  }
  dirty_.clear();
  if (names == Names::Undone) {
    // Newest first, so a chain a to b to c is undone as c to b, then b to a.
    for (auto c = names_.rbegin(); c != names_.rend(); ++c) {
      std::error_code ec;
      if (!c->made.empty() && !c->was.empty()) fs::rename(c->made, c->was, ec);  // a rename
      if (!c->made.empty() && c->was.empty()) fs::remove(c->made, ec);           // a new file
      // A rename over writes the saved target bytes back at made after moving the file home. An
      // unlink writes the removed bytes back at was.
      const fs::path& old = c->made.empty() ? c->was : c->made;
      if (c->replaced) putBytes(old, *c->replaced);
    }
  }
  // In Kept mode the pending names are simply forgotten and stay as they are.
  names_.clear();
}

}  // namespace testsupport
