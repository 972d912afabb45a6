// A squeeze or unsqueeze whose output cannot be created because the disk has no
// room for a new entry: the create fails, so no progress words, the create
// message of each routine, nothing left behind.
#include <gtest/gtest.h>

#include <string>

#include "harness/small_disk.h"
#include "routine_rows.h"

namespace fw_test {
namespace {

// The squeeze prints its message alone, while the unsqueeze first prints the line naming H.TQT and
// H.TXT, so its expected text is that line followed by the message.
const std::string kSqueezeFails = ScriptMsg("Create or write error. Cannot squeeze file.");
const std::string kUnsqueezeFails =
    UsqScriptLine("H.TQT", "H.TXT") + ScriptMsg("Directory is full. Cannot unsqueeze file.");

// Both inputs sit beside out/, not in it: squeezing h.txt makes h.tqt and unsqueezing h.tqt makes
// h.txt, so output next to the inputs would meet a file of the same name.
Fixture Inputs() {
  return {{.path = "h.txt", .content = "hello"},
          {.path = "h.tqt", .content = Squeezed("hello", "H.TXT")},
          {.path = "out/"}};
}

TEST(FullDirectory, ThroughTheFaultSeam) {
  std::vector<Row> rows;
  // A full disk and a used-up quota must give the same text and exit code.
  for (const char* err : {"ENOSPC", "EDQUOT"}) {
    const std::string faults = std::string("create:1+:") + err;
    rows.push_back({"squeeze",
                    Inputs(),
                    {.args = {"--squeeze", "--output", "{root}/out", "h.txt"}, .faults = faults},
                    kSqueezeFails,
                    1,
                    {{.path = "out/h.tqt", .exists = false}}});
    rows.push_back({"unsqueeze",
                    Inputs(),
                    {.args = {"--unsqueeze", "--output", "{root}/out", "h.tqt"}, .faults = faults},
                    kUnsqueezeFails,
                    1,
                    {{.path = "out/h.txt", .exists = false}}});
  }
  RunRows(rows);
}

TEST(FullDirectory, OnATmpfsWithNoInodesLeft) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {"squeeze", {"--squeeze", "--output", "{root}/out", "h.txt"}, kSqueezeFails},
      {"unsqueeze", {"--unsqueeze", "--output", "{root}/out", "h.tqt"}, kUnsqueezeFails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree(Inputs());
    // The inode limit makes tmpfs refuse a new file with ENOSPC even while it has room for data.
    const auto result = RunOnSmallDisk(tree, "out", "nr_inodes=4", UseUpInodes, {.args = c.args});
    // Without a mount there is no result, so this must come before result is dereferenced.
    if (!result) FW_NEEDS_MOUNTS("cannot mount a tmpfs here");
    EXPECT_TRUE(SameOutput(c.expected, result->run.out)) << result->run.err;
    EXPECT_EQ(result->run.exit_code, 1);
    // One sum serves both cases, as neither output name may appear in out.
    EXPECT_EQ(result->entries.count("h.tqt") + result->entries.count("h.txt"), 0u);
  }
}

}  // namespace
}  // namespace fw_test
