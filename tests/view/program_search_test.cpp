// The program search over a temporary drive C:: the order of directories and
// extensions, and the empty elements of the invoke path.

#include "view/program_search.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/scratch_dir.h"
#include "platform/drives.h"

namespace {

namespace fs = std::filesystem;
using fw_test::ScratchDir;

class ProgramSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"a", "b", "sub"}) fs::create_directory(root_ + "/" + d);
    for (const char* f : {"a/both.exe", "a/both.bat", "b/both.com", "b/only.bat", "b/plain",
                          "root.com", "sub/here.com"})
      std::ofstream(root_ + "/" + f) << "x";
    std::ofstream(root_ + "/b/tool") << "#!/bin/sh\n";
    chmod((root_ + "/b/tool").c_str(), 0755);
    chmod((root_ + "/b/plain").c_str(), 0755);  // the exec bit, but no program header
    dos::DriveSpec c;
    c.letter = 'C';
    c.root = root_;
    std::string error;
    ASSERT_TRUE(dos::InitDrives({c}, root_ + "/sub", error)) << error;
  }

  ScratchDir scratch_{"fwsearch"};
  const std::string root_ = scratch_.path();
};

TEST_F(ProgramSearch, DirectoryByDirectoryThenExtension) {
  const struct {
    const char* path;
    const char* name;
    const char* found;  // nullptr: not found, the name unchanged
  } rows[] = {
      {"C:\\A;C:\\B", "BOTH", "C:\\A\\BOTH.EXE"},  // .EXE here beats .COM further on
      {"C:\\B;C:\\A", "BOTH", "C:\\B\\BOTH.COM"},
      {"C:\\A", "BOTH", "C:\\A\\BOTH.EXE"},  // .EXE before .BAT
      {"C:\\A;C:\\B", "BOTH.BAT", "C:\\A\\BOTH.BAT"},
      {"C:\\A;C:\\B", "BOTH.COM", "C:\\B\\BOTH.COM"},  // an extension is taken as it is
      {"C:\\A;C:\\B", "ONLY", "C:\\B\\ONLY.BAT"},
      {"C:\\A\\;C:\\B\\", "ONLY", "C:\\B\\ONLY.BAT"},  // no second backslash
      {"C:\\A;C:\\B", "TOOL", "C:\\B\\TOOL"},          // a host executable, bare
      {"C:\\A;C:\\B", "PLAIN", nullptr},               // exec bit alone is not enough
      {"C:\\A;C:\\B", "HERE", nullptr},                // the current directory only when named
      {"C:\\A;C:\\B;.", "HERE", ".\\HERE.COM"},
      {"C:\\A;;C:\\B", "ONLY", "C:\\B\\ONLY.BAT"},  // an empty element is passed over
      {";C:\\B", "ONLY", "C:\\B\\ONLY.BAT"},
      {"C:\\A;", "ROOT", "\\ROOT.COM"},  // an empty last element is the drive's root
      {"", "ROOT", "\\ROOT.COM"},
      {"C:\\A;;C:\\B", "ROOT", nullptr},
      {"C:\\NODIR;Q:\\;C:\\B", "ONLY", "C:\\B\\ONLY.BAT"},  // missing places give nothing
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.path) + " / " + r.name);
    std::string name = r.name;
    EXPECT_EQ(fw::ProgramSearch(r.path, name), r.found != nullptr);
    EXPECT_EQ(name, r.found ? r.found : r.name);
  }
}

}  // namespace
