// --unsqueeze of a file long enough for the decoder's worker threads: with the
// threads (-j 8) and with one (-j 1), the same messages, exit code and output
// file, whether the run ends well, on a full disk, or on a read that fails or
// throws a critical error in the middle of the file.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "codec/decoder.h"
#include "harness/transcript.h"
#include "squeeze/routine_rows.h"

namespace fw_test {
namespace {

// About 4.5 MB of text-like bytes with runs in it: squeezed, past the size from
// which the decoder uses threads, and several host reads and writes long.
std::string LongText() {
  std::mt19937 rng(21);
  std::geometric_distribution<int> letters(0.08);
  std::string text;
  while (text.size() < 4500000) {
    if (rng() % 400 == 0) {
      text.append(1 + rng() % 300, static_cast<char>(rng() % 2 ? 0x90 : ' '));
    } else {
      text.push_back(static_cast<char>(' ' + letters(rng) % 90));
    }
  }
  return text;
}

struct Seen {
  RunResult run;
  bool exists = false;
  std::string output;
};

Seen Unsqueeze(const std::string& squeezed, const std::string& jobs, const std::string& faults) {
  TempTree tree({{.path = "long.tqt", .content = squeezed}, {.path = "out/"}});
  Seen seen;
  seen.run =
      RunFileward(tree, {.args = {"--unsqueeze", "-j", jobs, "--output", "{root}/out", "long.tqt"},
                         .faults = faults});
  std::ifstream file(tree.root() + "/out/long.txt", std::ios::binary);
  seen.exists = file.good();
  if (seen.exists) seen.output.assign(std::istreambuf_iterator<char>(file), {});
  return seen;
}

TEST(ThreadedUnsqueeze, TheSameAsOneThreadWhateverFails) {
  const std::string text = LongText();
  const std::string squeezed = Squeezed(text, "LONG.TXT");
  ASSERT_GE(static_cast<int64_t>(squeezed.size()), fw::sq::Decoder::kThreadedMinimum);
  const char* const faults[] = {
      "",           "write:1+:ENOSPC", "write:3+:ENOSPC", "read:2:EIO",
      "read:4:EIO", "read:3:EACCES",   "read:4:EOF",      "write:2+:ENOSPC,read:5:EIO",
  };
  for (const char* fault : faults) {
    SCOPED_TRACE(std::string("faults \"") + fault + "\"");
    const Seen one = Unsqueeze(squeezed, "1", fault);
    const Seen many = Unsqueeze(squeezed, "8", fault);
    EXPECT_TRUE(SameOutput(one.run.out, many.run.out));
    EXPECT_EQ(one.run.err, many.run.err);
    EXPECT_EQ(one.run.exit_code, many.run.exit_code);
    EXPECT_EQ(one.exists, many.exists);
    EXPECT_TRUE(one.output == many.output)
        << one.output.size() << " against " << many.output.size() << " bytes";
    if (fault[0] == '\0') {
      EXPECT_EQ(many.run.out, "USQ: LONG.TQT  ->  LONG.TXT\n");
      EXPECT_TRUE(many.output == text);
    }
  }
}

}  // namespace
}  // namespace fw_test
