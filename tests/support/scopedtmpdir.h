// TMPDIR pointed at a test's own folder for a scope: what a conversion leaves there shows.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace testsupport {

// The folder is made; a child process (trackdeck-cli) inherits the variable.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(std::filesystem::path folder) : folder_(std::move(folder)) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    std::filesystem::create_directories(folder_);
    ::setenv("TMPDIR", folder_.c_str(), 1);
  }
  ~ScopedTmpdir() {
    if (old_.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", old_.c_str(), 1);
  }
  ScopedTmpdir(const ScopedTmpdir&) = delete;
  ScopedTmpdir& operator=(const ScopedTmpdir&) = delete;

  [[nodiscard]] bool empty() const { return std::filesystem::is_empty(folder_); }

 private:
  std::filesystem::path folder_;
  std::string old_;
};

}  // namespace testsupport
