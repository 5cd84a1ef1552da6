// One device drive: its letter and the host folder that is its root.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class DriveTable;

// True for a single plain file name read from a drive: not empty, no "\",
// "/", NUL or ":", not "." or "..". Only such names may name a file.
[[nodiscard]] bool isPlainName(std::string_view name);

// The host (UTF-8) name of one component of a device path: its CP932 bytes
// converted; empty when it is no plain name or converts to no file name.
[[nodiscard]] std::string hostNameOf(std::string_view component);

class Drive {
 public:
  Drive() = default;  // no drive: nothing resolves
  Drive(char letter, std::filesystem::path root);

  // The drive the table maps the letter to; no drive when it maps none.
  static Drive fromTable(const DriveTable& table, char letter);

  [[nodiscard]] bool valid() const { return !root_.empty(); }
  [[nodiscard]] char letter() const { return letter_; }
  [[nodiscard]] const std::filesystem::path& root() const { return root_; }

  // A device path ("e:\MUSIC\TRACK001.MP3", or "\MUSIC\TRACK001.MP3" from the
  // root; CP932 bytes, "\" separators) to the host path under root(). Each
  // existing component is matched case-insensitively (a FAT drive written
  // elsewhere may hold "Music\track001.mp3"); a missing one keeps the exact
  // case given, for creation. nullopt when the drive is invalid, the letter
  // differs, a component is not a plain name, or a component below the root
  // is a symbolic link: no device path ever leads outside root().
  [[nodiscard]] std::optional<std::filesystem::path> resolve(std::string_view devicePath) const;

  // The device path "x:" + pathFromRoot for this drive's letter.
  [[nodiscard]] std::string devicePath(std::string_view pathFromRoot) const;

 private:
  char letter_ = 0;
  std::filesystem::path root_;
};

}  // namespace platform
