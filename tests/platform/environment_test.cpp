// The environment block the program reads, built in a child process each time
// because the block is made once per run.

#include "platform/environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness/scratch_dir.h"
#include "platform/drives.h"

namespace {

namespace fs = std::filesystem;
using fw_test::ScratchDir;

class Environment : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ + "/bin");
    fs::create_directories(root_ + "/usr/bin");
    std::ofstream(root_ + "/bin/sh") << "#!/bin/sh\n";
    // Beside the drive's root, so on no drive.
    fs::create_directories(outside_ + "/bin");
    std::ofstream(outside_ + "/sh") << "#!/bin/sh\n";
  }

  // The block's strings, with C: mapped to the temporary root only (so "/usr"
  // of the host lies on no drive), built with the given variables set; after
  // them, when `notes` is given, the entries left out as lying on no drive.
  std::vector<std::string> Block(const std::vector<std::pair<std::string, std::string>>& vars,
                                 std::vector<std::string>* notes = nullptr) {
    int p[2];
    EXPECT_EQ(pipe(p), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(p[0]);
      unsetenv("COMSPEC");
      for (auto& [k, v] : vars) setenv(k.c_str(), v.c_str(), 1);
      dos::DriveSpec c;
      c.letter = 'C';
      c.root = root_;
      std::string error;
      if (!dos::InitDrives({c}, root_, error)) _exit(2);
      std::string block = dos::EnvironmentBlock();
      for (const dos::EntryOnNoDrive& e : dos::EntriesOnNoDrive())
        block += e.variable + " " + e.entry + '\n';
      ssize_t ignored = write(p[1], block.data(), block.size());
      (void)ignored;
      _exit(0);
    }
    close(p[1]);
    std::string block;
    char buf[4096];
    ssize_t n;
    while ((n = read(p[0], buf, sizeof buf)) > 0) block.append(buf, n);
    close(p[0]);
    int status;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const size_t block_end = block.find(std::string(2, '\0'));
    EXPECT_NE(block_end, std::string::npos);
    std::istringstream lines(block.substr(block_end + 2));
    for (std::string line; std::getline(lines, line);)
      if (notes) notes->push_back(line);
    block.resize(block_end + 2);
    EXPECT_GE(block.size(), 2u);
    EXPECT_EQ(block.substr(block.size() - 2), std::string(2, '\0')) << "ends in two NULs";
    std::vector<std::string> strings;
    size_t start = 0;
    while (start < block.size() && block[start] != '\0') {
      size_t end = block.find('\0', start);
      strings.push_back(block.substr(start, end - start));
      start = end + 1;
    }
    return strings;
  }

  static std::string Find(const std::vector<std::string>& block, const std::string& name) {
    for (const std::string& s : block) {
      if (s.rfind(name + "=", 0) == 0) return s;
    }
    return "(absent)";
  }

  ScratchDir scratch_{"fwenv"};
  ScratchDir scratch_outside_{"fwenv-outside"};
  const std::string root_ = scratch_.path();
  const std::string outside_ = scratch_outside_.path();
};

TEST_F(Environment, PathAndComspecInDosForm) {
  auto block = Block({{"PATH", root_ + "/bin:/usr/lib/nowhere:relative::" + root_ + "/usr/bin/"},
                      {"COMSPEC", root_ + "/bin/sh"},
                      {"FW_OTHER", "/usr/bin:/bin"}});
  EXPECT_EQ(Find(block, "PATH"), "PATH=C:\\BIN;C:\\USR\\BIN");
  EXPECT_EQ(Find(block, "COMSPEC"), "COMSPEC=C:\\BIN\\SH");
  EXPECT_EQ(Find(block, "FW_OTHER"), "FW_OTHER=/usr/bin:/bin") << "other variables unchanged";
}

TEST_F(Environment, WhatMapsNowhereIsLeftOut) {
  auto block = Block({{"PATH", "/usr/lib/nowhere:/proc"}, {"COMSPEC", "/bin/sh"}});
  EXPECT_EQ(Find(block, "PATH"), "PATH=");
  // Kept in host form, "/bin/sh" would read as C:\BIN\SH, a different file.
  EXPECT_EQ(Find(block, "COMSPEC"), "(absent)");
}

TEST_F(Environment, ComspecNamingAMissingFileKeepsItsDosForm) {
  // Running it then fails as EXEC does; it is not taken for a missing COMSPEC.
  auto block = Block({{"COMSPEC", root_ + "/bin/nosh"}});
  EXPECT_EQ(Find(block, "COMSPEC"), "COMSPEC=C:\\BIN\\NOSH");
  block = Block({{"COMSPEC", root_ + "/nodir/sh"}});
  EXPECT_EQ(Find(block, "COMSPEC"), "(absent)") << "a directory no drive holds names no place";
}

TEST_F(Environment, EntriesOnNoDriveAreNotedInTheirOrder) {
  std::vector<std::string> notes;
  const std::string& outside = outside_;
  auto block = Block({{"PATH", outside + "/bin:" + root_ + "/bin:" + outside +
                                   "/missing:relative::" + outside + "/bin/"},
                      {"COMSPEC", outside + "/sh"}},
                     &notes);
  EXPECT_EQ(Find(block, "PATH"), "PATH=C:\\BIN");
  EXPECT_EQ(Find(block, "COMSPEC"), "(absent)");
  // In the environment's order (PATH stands before COMSPEC, set after it); what
  // names nothing, or no fixed place, is not noted.
  const std::vector<std::string> expected = {
      "PATH " + outside + "/bin", "PATH " + outside + "/bin/", "COMSPEC " + outside + "/sh"};
  EXPECT_EQ(notes, expected);

  notes.clear();
  Block({{"PATH", root_ + "/bin"}, {"COMSPEC", outside + "/nosh"}}, &notes);
  EXPECT_TRUE(notes.empty()) << "a COMSPEC that names nothing is not noted";
}

}  // namespace
