// A tmpfs mounted over a test's folder (root only), unmounted on every path.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace testsupport {

class Tmpfs {
 public:
  Tmpfs(const std::filesystem::path& folder, const char* options) : folder_(folder) {
    ok_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
    if (!ok_) why_ = std::strerror(errno);
  }
  ~Tmpfs() {
    if (ok_) ::umount2(folder_.c_str(), MNT_DETACH);  // fails harmlessly once pulled
  }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;
  // False where mounting is not permitted; why() says why, for the skip message.
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] const std::string& why() const { return why_; }

 private:
  std::filesystem::path folder_;
  bool ok_ = false;
  std::string why_;
};

}  // namespace testsupport
