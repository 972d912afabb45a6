#pragma once
// A table of transcript rows: each row is a fixture tree (finished, when it
// needs to be, by a setup of links, modes or times), a run of the real binary,
// the expected output byte for byte, the exit code, and what the run must
// leave: the host entries afterwards and, where it matters, what went to
// stderr.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness/file_checks.h"
#include "harness/transcript.h"

namespace fw_test {

struct Row {
  const char* name;
  Fixture fixture;
  RunSpec run{};
  std::string expected{};  // stdout, byte for byte
  int exit_code = 1;
  std::vector<FileCheck> files{};                // host entries after the run
  std::function<void(const TempTree&)> setup{};  // finishes the tree before the run
  std::optional<std::string> err{};              // stderr, whole; "{root}" for the tree's root
};

/// Runs each row in a tree of its own and checks everything the row expects;
/// every failure names the row.
void RunRows(const std::vector<Row>& rows);

/// A setup that gives each of `paths` the exec bit (mode 0755).
std::function<void(const TempTree&)> Executable(std::vector<std::string> paths);

}  // namespace fw_test
