// The converter's output file, never seen half written under its final name.
#include "convert/tempoutput.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace convert {

TempOutput::TempOutput(const std::filesystem::path& target) : target_(target) {
  // mkostemp fills in the six trailing X's in place, so the name must be a writable buffer; the
  // file sits in target's own folder, so the later rename never crosses filesystems.
  std::string name =
      (target.parent_path() / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  fd_ = platform::UniqueFd(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd_.valid()) {
    // temporary_ stays empty here, so the destructor has nothing to unlink, and the set problem_
    // makes ok() false.
    static_cast<void>(failed("cannot create a file in"));
    return;
  }
  temporary_ = name;
}

TempOutput::~TempOutput() {
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

bool TempOutput::failed(const char* what) {
  // errno must still come from the call that just failed, so this runs right after it.
  problem_ = std::string(what) + " " + target_.parent_path().string() + ": " + std::strerror(errno);
  return false;
}

bool TempOutput::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure, so the loop cannot spin forever; short writes loop on
    // the remainder.
    if (written <= 0) return failed("cannot write in");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool TempOutput::overwrite(std::int64_t at, std::string_view bytes) {
  while (!bytes.empty()) {
    // pwrite leaves the file position alone, so a later append still lands at the end.
    const ssize_t written = ::pwrite(fd_.get(), bytes.data(), bytes.size(), at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return failed("cannot write in");
    bytes.remove_prefix(static_cast<std::size_t>(written));
    at += written;
  }
  return true;
}

bool TempOutput::commit() {
  // The copy onto the player is what gets flushed; a host scratch file needs no fsync.
  if (!fd_.close()) return failed("cannot write in");
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return failed("cannot rename in");
  committed_ = true;
  return true;
}

}  // namespace convert
