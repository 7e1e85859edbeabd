#pragma once
// The fixture of an end-to-end test on a real terminal: skipped where tmux is
// missing, run in a fresh temporary directory with one terminal session.
// Base is ::testing::Test or a ::testing::TestWithParam.
#include <gtest/gtest.h>

#include "support/pty_session.h"
#include "support/tempdir.h"

template <class Base = ::testing::Test>
class PtyTest : public Base {
 protected:
  void SetUp() override {
    if (!pty_available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_FALSE(dir.path.empty());
  }
  TempDir dir;
  PtySession s;
};
