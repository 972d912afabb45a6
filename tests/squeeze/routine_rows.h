#pragma once
// What the tests of the squeeze and unsqueeze routines share: squeezed fixtures
// made in memory, the texts as the console writes them, and a table of rows run
// through `fileward --squeeze/--unsqueeze` with the files checked afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "harness/transcript.h"
#include "squeeze/memory_codec.h"

namespace fw_test {

inline std::string Squeezed(const std::string& content, const std::string& name) {
  const auto v = fw::sq::SqueezeToMemory(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(content.data()), content.size()),
      name);
  return std::string(v.begin(), v.end());
}

/// The message form as written: blank line, text, bell, blank line.
inline std::string Msg(const std::string& text) { return "\n\r\n\r" + text + "\a\n\r\n\r"; }

/// "SQ: IN  -->  OUT, " and the progress words of a squeeze that ends well.
inline std::string SqLine(const std::string& in, const std::string& out) {
  return "\n\rSQ: " + in + "  -->  " + out + ", scanning, analyzing, squeezing, done.\n\r";
}

inline std::string UsqLine(const std::string& in, const std::string& stored) {
  return "USQ: " + in + "  ->  " + stored;
}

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

struct RoutineRow {
  const char* name;
  Fixture fixture;
  RunSpec run;
  std::string expected;  // stdout, byte for byte
  int exit_code;
  std::vector<FileCheck> files{};
};

inline void RunRoutineRows(const std::vector<RoutineRow>& rows) {
  for (const RoutineRow& row : rows) {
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
