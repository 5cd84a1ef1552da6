// Drops the page cache of every file under the given folders, without root.
//
// usage: bench_evict DIR...
//
// Each regular file is flushed first (dirty pages would stay cached) and then
// advised POSIX_FADV_DONTNEED, so the next read comes from the disk while the
// programs and libraries being timed stay warm. Directory entries and inodes
// stay cached: only dropping all caches (root) reaches them.
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdio>

#include "platform/uniquefd.h"

namespace {

int failures = 0;

int evict(const char* path, const struct stat*, int type, struct FTW*) {
  if (type != FTW_F) return 0;
  const platform::UniqueFd file(::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  const int fd = file.get();
  if (fd < 0) {
    ++failures;
    return 0;
  }
  if (::fdatasync(fd) != 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) ++failures;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: bench_evict DIR...\n", stderr);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    if (::nftw(argv[i], evict, 64, FTW_PHYS) != 0) {
      std::perror(argv[i]);
      return 1;
    }
  }
  if (failures > 0) std::fprintf(stderr, "bench_evict: %d files kept their pages\n", failures);
  return failures > 0 ? 1 : 0;
}
