// The real medium: the POSIX calls of platform/fileops on the drive's own file system.
#include "platform/medium.h"

#include <cerrno>
#include <cstring>

#include "platform/mountinfo.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Always false, so a method can end in `|| failed(why, ...)` and turn a failed step into its own
// false result. The reason is built from errno, so this must run straight after the failing call.
// When why is null, only false comes back.
bool failed(std::string* why, const char* what) {
  if (why != nullptr) *why = std::string(what) + ": " + std::strerror(errno);
  return false;
}

}  // namespace

// Reads the live mount table on each call. flushesEachFile reports the constructor's eachFile, not
// this.
bool PosixMedium::needsEachFileFlushed(const fs::path& root) { return onFuseMount(root); }

std::optional<fs::path> PosixMedium::copyToTemporary(const fs::path& src, const fs::path& folder,
                                                     std::string_view stem,
                                                     const CopyProgress& progress,
                                                     std::string* why) {
  return platform::copyToTemporary(src, folder, stem, progress, why);
}

std::optional<fs::path> PosixMedium::writeTemporary(const fs::path& folder, std::string_view stem,
                                                    std::string_view bytes, std::string* why) {
  // The helper takes one path, folder joined with stem, not the two apart.
  return platform::writeTemporary(folder / stem, bytes, why);
}

bool PosixMedium::flushFile(const fs::path& path, std::string* why) {
  // failed runs only when the flush reports false, so it reads the errno that flush left.
  return platform::flushFile(path) || failed(why, "fsync");
}

bool PosixMedium::flushFolder(const fs::path& folder, std::string* why) {
  // The same pattern: the folder sync's errno becomes the reason only on failure.
  return syncFolder(folder) || failed(why, "fsync folder");
}

bool PosixMedium::flushAll(const fs::path& root, std::string* why) {
  return syncFileSystem(root) || failed(why, "syncfs");
}

bool PosixMedium::renameNoReplace(const fs::path& from, const fs::path& to, std::string* why) {
  return platform::renameNoReplace(from, to, why);
}

bool PosixMedium::renameOver(const fs::path& from, const fs::path& to, std::string* why) {
  return platform::renameOver(from, to, why);
}

bool PosixMedium::remove(const fs::path& path) { return removeFile(path); }

DiskSpace PosixMedium::space(const fs::path& folder) { return queryDiskSpace(folder); }

}  // namespace platform
