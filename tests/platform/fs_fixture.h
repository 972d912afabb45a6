#pragma once
// A scratch directory mapped as drive D: (C: stays the host root), with the
// current drive set to D:'s root and no faults armed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "harness/scratch_dir.h"
#include "platform/directories.h"
#include "platform/drives.h"
#include "platform/fault_injection.h"
#include "platform/find.h"

namespace fw_test {

class ScratchDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::ClearFaults();
    MapDrives({});
  }
  void TearDown() override { dos::ClearFaults(); }
  // Maps D: to the scratch directory plus any extra specs, current dir D:\.
  void MapDrives(std::vector<dos::DriveSpec> extra, const std::string& d_options = "") {
    std::vector<dos::DriveSpec> specs;
    std::string error;
    ASSERT_TRUE(dos::ParseDriveSpecs("D=" + root_ + d_options, specs, error)) << error;
    specs.insert(specs.end(), extra.begin(), extra.end());
    ASSERT_TRUE(dos::InitDrives(specs, root_, error)) << error;
    ASSERT_EQ(dos::GetCurrentDisk(), 3);
  }
  std::string Host(const std::string& rel) const { return root_ + "/" + rel; }
  void Touch(const std::string& rel, const std::string& content = "") const {
    std::ofstream(Host(rel), std::ios::binary) << content;
  }
  void MakeDir(const std::string& rel) const { ASSERT_EQ(::mkdir(Host(rel).c_str(), 0755), 0); }
  bool Exists(const std::string& rel) const {
    struct stat st;
    return ::lstat(Host(rel).c_str(), &st) == 0;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every name a search returns, in order.
  static std::vector<std::string> List(const std::string& pattern, uint8_t mask = dos::kAttrEvery) {
    std::vector<std::string> names;
    dos::FindState fs;
    for (int r = dos::FindFirst(pattern, mask, fs); r == 0; r = dos::FindNext(fs))
      names.push_back(fs.name);
    return names;
  }
  // Host entries of the scratch directory (recursively not), as a set.
  std::set<std::string> HostEntries(const std::string& rel = "") const {
    std::set<std::string> s;
    for (auto& e : std::filesystem::directory_iterator(rel.empty() ? root_ : Host(rel)))
      s.insert(e.path().filename().string());
    return s;
  }

  ScratchDir scratch_{"fw-platform-"};
  const std::string root_ = scratch_.path();
};

}  // namespace fw_test
