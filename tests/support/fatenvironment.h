// Skips every test of a program run in FAT mode where a FAT32 image cannot be made and mounted.
#pragma once

#include <gtest/gtest.h>

namespace testsupport {

// The skip message starts with this; CTest reports such a run as skipped.
inline constexpr const char* kNoFatDrive = "no FAT32 drive for the tests";

class FatEnvironment : public ::testing::Environment {
 public:
  // In FAT mode: /dev/fuse opens, and an image is made, mounted, checked and
  // unmounted once. Does nothing otherwise.
  void SetUp() override;
};

// Registered once per program by every test file that includes this header.
inline ::testing::Environment* const kFatEnvironment =
    ::testing::AddGlobalTestEnvironment(new FatEnvironment);

}  // namespace testsupport
