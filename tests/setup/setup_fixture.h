#pragma once
// Shared by the setup tests: a fresh temporary directory per test, the
// configuration file's bytes, and a run of the setup program under the test
// backend.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/testbackend.h"
#include "records/config_file.h"
#include "support/files.h"
#include "support/tempdir.h"

class SetupDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<TempDir>();
    tb_reset();
  }
  void TearDown() override { dir_.reset(); }
  std::unique_ptr<TempDir> dir_;
};

// The default record's bytes as a new file holds them.
inline std::string DefaultCfgBytes() {
  const ConfigBytes buf = EncodeConfigRecord(DefaultConfigRecord());
  return std::string(buf.begin(), buf.end());
}

inline std::string EncodeCfg(const ConfigRecord& rec) {
  const ConfigBytes buf = EncodeConfigRecord(rec);
  return std::string(buf.begin(), buf.end());
}

// Runs Setup_Main with the given arguments after the program name.
int RunSetup(const std::string& arg = "");
