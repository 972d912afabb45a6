#pragma once
// A table of transcript rows: each row is a fixture tree, a run of the real
// binary, the expected output byte for byte, the exit code, and optionally the
// host files that must (or must not) exist afterwards.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "harness/transcript.h"

namespace fw_test {

/// Host file content, or nullopt when it does not exist.
inline std::optional<std::string> HostFile(const TempTree& tree, const std::string& path) {
  std::ifstream f(tree.root() + "/" + path, std::ios::binary);
  if (!f) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(f), {});
}

struct FileCheck {
  std::string path;                    // relative to the tree root
  std::optional<std::string> content;  // nullopt: must not exist
};

struct Row {
  const char* name;
  Fixture fixture;
  RunSpec run{};
  std::string expected{};  // stdout, byte for byte
  int exit_code = 1;
  std::vector<FileCheck> files{};
};

inline void RunRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempTree tree(row.fixture);
    const RunResult r = RunFileward(tree, row.run);
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(SameOutput(row.expected, r.out)) << "stderr: " << r.err;
    EXPECT_EQ(r.exit_code, row.exit_code);
    for (const FileCheck& check : row.files) {
      const auto got = HostFile(tree, check.path);
      EXPECT_EQ(got.has_value(), check.content.has_value()) << check.path;
      if (got && check.content) {
        EXPECT_TRUE(*got == *check.content) << check.path;
      }
    }
  }
}

}  // namespace fw_test
