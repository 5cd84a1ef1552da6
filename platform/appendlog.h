// A plain-text log file that several processes append to, rotated once past a size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AppendLog {
 public:
  static constexpr std::uint64_t kDefaultLimit = 1024 * 1024;

  explicit AppendLog(std::filesystem::path file, std::uint64_t limit = kDefaultLimit);

  // Appends the entry (its own lines, each ending in '\n') in one write, so
  // entries of other processes never land inside it. The folder is made 0700
  // and the file 0600 on first use; a file past the limit becomes file.1 (the
  // previous one dropped) first. False when the entry could not be written.
  [[nodiscard]] bool append(std::string_view entry) const;

  // The last count lines of the log, the rotated file's before the file's
  // (fewer when they hold fewer); empty when there is neither.
  [[nodiscard]] std::vector<std::string> tail(std::size_t count) const;

  [[nodiscard]] const std::filesystem::path& file() const { return file_; }
  [[nodiscard]] std::filesystem::path rotated() const;

 private:
  std::filesystem::path file_;
  std::uint64_t limit_;
};

}  // namespace platform
