// The command line as the real binary reads it: words it refuses end the
// program before anything is shown or touched, with one line on stderr in which
// outside input can never reach the terminal as a control sequence.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/transcript.h"
#include "harness/transcript_rows.h"

namespace fw_test {
namespace {

struct Refusal {
  const char* name;
  RunSpec run;
  int exit_code;
  std::string err;  // stderr, whole
};

void RunRefusals(const std::vector<Refusal>& rows) {
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.name);
    TempTree tree(Fixture{{.path = "f.txt", .content = "f"}});
    const RunResult r = RunFileward(tree, row.run);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(SameOutput(row.err, r.err));
    EXPECT_EQ(r.exit_code, row.exit_code);
    EXPECT_EQ(HostFile(tree, "f.tqt"), std::nullopt);  // nothing ran
  }
}

const std::string kSee = " (see fileward --help)\n";

TEST(CommandLine, RefusedBeforeAnythingRuns) {
  RunRefusals({
      {"two modes",
       {.args = {"--squeeze", "--unsqueeze", "f.txt"}},
       2,
       "fileward: --squeeze and --unsqueeze cannot be used together" + kSee},
      {"an unknown option in the squeeze mode",
       {.args = {"--squeeze", "--frob", "f.txt"}},
       2,
       "fileward: unknown option --frob" + kSee},
      {"an empty mapping",
       {.args = {"--drive", ""}, .keys = "X"},
       3,
       "fileward: --drive needs a drive mapping such as D=/srv/data" + kSee},
      {"an empty mapping in the squeeze mode",
       {.args = {"--drive=", "--squeeze", "f.txt"}},
       2,
       "fileward: --drive needs a drive mapping such as D=/srv/data" + kSee},
      {"an unknown option of the file manager",
       {.args = {"--bogus"}, .keys = "X"},
       3,
       "fileward: unknown option --bogus" + kSee},
      {"an output directory outside every drive",
       {.args = {"--squeeze", "--output", "/nowhere/out", "f.txt"},
        .drives = "C={root}:size=1000000:free=250000"},
       2,
       "fileward: the output directory /nowhere/out lies on no drive" + kSee},
  });
}

TEST(CommandLine, ShortOptionsForHelpAndVersion) {
  TempTree tree(Fixture{{.path = "f.txt", .content = "f"}});
  const RunResult help = RunFileward(tree, {.args = {"--help"}});
  const RunResult version = RunFileward(tree, {.args = {"--version"}});
  EXPECT_EQ(help.out.rfind("usage: fileward ", 0), 0u) << help.out;
  EXPECT_EQ(version.out.rfind("FILEWARD 2.00 (fileward ", 0), 0u) << version.out;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const RunResult& same_as;
  } cases[] = {
      {"-h", {"-h"}, help},
      {"-V", {"-V"}, version},
      {"-h among other words", {"--drive", "D=/", "-h", "B:"}, help},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = RunFileward(tree, {.args = c.args});
    EXPECT_TRUE(SameOutput(c.same_as.out, r.out));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
  }
}

TEST(CommandLine, OutsideInputOnStderrIsRenderedSafely) {
  // ESC is drawn as its glyph U+2190, BEL as U+2022, LF as U+25D9.
  RunRefusals({
      {"a drive root quoted from the argument",
       {.args = {"--drive", "C=/nonexist\x1b]0;x\a"}, .keys = "X"},
       3,
       "fileward: drive C: root directory /nonexist\u2190]0;x\u2022 does not exist\n"},
      {"an unknown option",
       {.args = {"--fr\x1b[2Job\n"}, .keys = "X"},
       3,
       "fileward: unknown option --fr\u2190[2Job\u25D9" + kSee},
      {"a mapping of the environment",
       {.keys = "X",
        .drives = "C=/x:\x9b"
                  "31m"},
       3,
       "fileward: FILEWARD_DRIVES: bad drive mapping 'C=/x:\u00A2"
       "31m': unknown option\n"},
      {"an output directory named by the user",
       {.args = {"--unsqueeze", "--output",
                 "/no\x1b"
                 "where",
                 "f.txt"},
        .drives = "C={root}:size=1000000:free=250000"},
       2,
       "fileward: the output directory /no\u2190where lies on no drive" + kSee},
  });
}

}  // namespace
}  // namespace fw_test
