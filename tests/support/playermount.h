// A test's player drive: a plain folder, or with TRACKDECK_TEST_FAT=1 a FAT32 image mounted there.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/fatenvironment.h"

namespace testsupport {

class PlayerMount {
 public:
  static constexpr std::uint64_t kImageBytes = std::uint64_t{64} << 20;

  struct Fsck {
    bool clean = false;
    std::string output;  // what fsck.vfat said, or why it could not run
  };

  // Makes the folder. In FAT mode also makes `<folder>.img` beside it with
  // mkfs.vfat (label PLAYER) and mounts it on the folder with fusefat; throws
  // std::runtime_error, leaving no image or mount, when that fails.
  explicit PlayerMount(std::filesystem::path folder, std::uint64_t imageBytes = kImageBytes);
  // Unmounts the image and removes it; a drive still busy then fails the test.
  ~PlayerMount();
  PlayerMount(const PlayerMount&) = delete;
  PlayerMount& operator=(const PlayerMount&) = delete;

  // Whether the environment asks for FAT images (TRACKDECK_TEST_FAT=1).
  [[nodiscard]] static bool fatMode();

  // Unmounts, runs `fsck.vfat -n` on the image, and mounts it again: the file
  // system as a player would find it after the drive was pulled. Always clean
  // for a plain folder. Throws when the image cannot be mounted again.
  [[nodiscard]] Fsck fsck();

 private:
  void mount();
  // Empty when the mount went away cleanly, else what went wrong.
  std::string unmount() noexcept;

  std::filesystem::path folder_;
  std::filesystem::path image_;  // empty for a plain folder
  pid_t server_ = -1;            // the foreground fusefat while mounted
};

}  // namespace testsupport
