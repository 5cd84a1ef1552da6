// A file written under a hidden temporary name and renamed into place only when complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/uniquefd.h"

namespace convert {

class TempOutput {
 public:
  // Creates ".NAME.tmp-XXXXXX" beside target (the form the tool's cleanups
  // know); problem() says why not.
  explicit TempOutput(const std::filesystem::path& target);
  // Removes the temporary file unless it was committed.
  ~TempOutput();
  TempOutput(const TempOutput&) = delete;
  TempOutput& operator=(const TempOutput&) = delete;

  [[nodiscard]] bool ok() const { return problem_.empty(); }
  [[nodiscard]] const std::string& problem() const { return problem_; }

  // Appends the bytes; false (and problem set) when not all were written.
  [[nodiscard]] bool append(std::string_view bytes);
  // Overwrites bytes at an offset already written.
  [[nodiscard]] bool overwrite(std::int64_t at, std::string_view bytes);
  // Closes the file and renames it over target.
  [[nodiscard]] bool commit();

 private:
  [[nodiscard]] bool failed(const char* what);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  platform::UniqueFd fd_;
  bool committed_ = false;
  std::string problem_;
};

}  // namespace convert
