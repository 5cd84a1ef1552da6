// The one check per test program that FAT mode can work here.
#include "tests/support/fatenvironment.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "tests/support/playermount.h"
#include "tests/support/tempdir.h"

namespace testsupport {

void FatEnvironment::SetUp() {
  // Outside FAT mode every test runs as usual.
  if (!PlayerMount::fatMode()) return;
  const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  // A skip in the environment's SetUp skips every test of the program.
  if (fuse < 0) GTEST_SKIP() << kNoFatDrive << ": /dev/fuse: " << std::strerror(errno);
  ::close(fuse);
  try {
    // fsck unmounts, checks and remounts the image; the destructor unmounts it at the end of the
    // block.
    const TempDir tmp;
    PlayerMount drive(tmp / "player");
    const PlayerMount::Fsck fsck = drive.fsck();
    if (!fsck.clean) GTEST_SKIP() << kNoFatDrive << ": a new image is not clean:\n" << fsck.output;
  } catch (const std::exception& e) {
    // Errors thrown while making or mounting the image become a skip carrying their message.
    GTEST_SKIP() << kNoFatDrive << ": " << e.what();
  }
}

}  // namespace testsupport
