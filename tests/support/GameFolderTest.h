// A test with the game's folders in a fresh temporary folder and every global
// reset before and after.
#pragma once
#include <gtest/gtest.h>

#include "tests/support/GlobalsReset.h"
#include "tests/support/TempDir.h"

namespace testing_support {

class GameFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    SetFolders(dir.path());
  }
  void TearDown() override { ResetGlobals(); }

  TempDir dir;
};

}  // namespace testing_support
