// Test helpers: a temporary folder removed on every path, and small file writers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Writes bytes to a file, making its folders.
void writeFile(const std::filesystem::path& path, std::string_view bytes);
// The whole file; empty when it does not open.
std::string readFile(const std::filesystem::path& path);

}  // namespace testsupport
