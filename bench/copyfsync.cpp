// The write yardstick: copies files into a folder, each flushed to the disk before the next.
//
// usage: bench_copy DEST_DIR FILE...
//
// Each copy is created new (O_EXCL) under the file's own name, filled by
// copy_file_range (read and write where the kernel cannot), fsync'ed and
// closed; the folder is fsync'ed at the end, so every name is durable too.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/uniquefd.h"

namespace {

bool readWrite(int from, int to) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n == 0) return true;
    if (n < 0) return false;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w <= 0) return false;
      done += w;
    }
  }
}

bool copyOne(int destDir, const char* source) {
  const platform::UniqueFd from(::open(source, O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!from.valid() || ::fstat(from.get(), &st) != 0) return false;
  const char* slash = std::strrchr(source, '/');
  const platform::UniqueFd to(::openat(destDir, slash != nullptr ? slash + 1 : source,
                                       O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!to.valid()) return false;
  off_t left = st.st_size;
  while (left > 0) {
    const ssize_t n = ::copy_file_range(from.get(), nullptr, to.get(), nullptr,
                                        static_cast<std::size_t>(left), 0);
    if (n > 0) {
      left -= n;
      continue;
    }
    // Not on this file system: copy the rest through a buffer.
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
      if (!readWrite(from.get(), to.get())) return false;
      break;
    }
    return n == 0;  // the source shrank
  }
  return ::fsync(to.get()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: bench_copy DEST_DIR FILE...\n", stderr);
    return 2;
  }
  const platform::UniqueFd dest(::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dest.valid()) {
    std::perror(argv[1]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    if (!copyOne(dest.get(), argv[i])) {
      std::fprintf(stderr, "bench_copy: %s: %s\n", argv[i], std::strerror(errno));
      return 1;
    }
  }
  return ::fsync(dest.get()) == 0 ? 0 : 1;
}
