/*
 * Runs a table of rows against the real binary, each in a new tree: build, optional setup, one
 * run, then checks of the streams, exit code and files.
 */
#include "harness/transcript_rows.h"

#include <utility>

namespace fw_test {
namespace {

std::string WithRoot(std::string text, const std::string& root) {
  // Stepping over the inserted root keeps it from being searched again.
  for (size_t at = 0; (at = text.find("{root}", at)) != std::string::npos; at += root.size())
    text.replace(at, 6, root);
  return text;
}

}  // namespace

void RunRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempTree tree(row.fixture);
    if (row.setup) row.setup(tree);
    const RunResult r = RunFileward(tree, row.run);
    // Expectations record a failure without stopping, so the remaining checks and rows still run.
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(SameOutput(row.expected, r.out)) << "stderr: " << r.err;
    if (row.err) {
      EXPECT_TRUE(SameOutput(WithRoot(*row.err, tree.root()), r.err)) << "(stderr)";
    }
    EXPECT_EQ(r.exit_code, row.exit_code);
    CheckFiles(tree, row.files);
  }
}

std::function<void(const TempTree&)> Executable(std::vector<std::string> paths) {
  // The closure owns the paths, because it is called after this function has returned.
  return [paths = std::move(paths)](const TempTree& tree) {
    for (const std::string& path : paths) SetMode(tree, path, 0755);
  };
}

}  // namespace fw_test
