// A FUSE drive for tests whose daemon keeps written data until fsync, and drops it on command.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace testsupport {

// tests/support/cachingfs.py (on /usr/bin/python3 and pyfuse3) mounted on a
// folder, over a backing folder beside it. syncfs never reaches its daemon: a
// file's data lasts a power cut only once the file itself was flushed.
class CachingMount {
 public:
  // Mounts on folder; ok() is false, with why(), where FUSE or pyfuse3 is unusable.
  explicit CachingMount(std::filesystem::path folder);
  // Unmounts and stops the daemon.
  ~CachingMount();
  CachingMount(const CachingMount&) = delete;
  CachingMount& operator=(const CachingMount&) = delete;

  [[nodiscard]] bool ok() const { return server_ > 0; }
  [[nodiscard]] const std::string& why() const { return why_; }
  // Drops all data never flushed, as a power cut would; back once it is done.
  void powerCut();

 private:
  std::filesystem::path folder_;
  std::filesystem::path backing_;
  std::filesystem::path ack_;
  pid_t server_ = -1;
  int cuts_ = 0;
  std::string why_;
};

}  // namespace testsupport
