// One QGuiApplication for a whole test program: label rendering needs it.
#pragma once

#include <gtest/gtest.h>
#include <QGuiApplication>

#include <memory>

#include "device/labelrenderer.h"

namespace testsupport {

class GuiAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    device::registerFontSubstitutes();
  }
  // Gone before the program's statics are.
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[5] = "test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

// Include in a test file and the environment is registered once per program.
inline ::testing::Environment* const kGuiAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiAppEnvironment);

}  // namespace testsupport
