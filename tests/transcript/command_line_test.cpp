// The command line as the real binary reads it: words it refuses end the
// program before anything is shown or touched, with one line on stderr in which
// outside input can never reach the terminal as a control sequence.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "harness/transcript.h"
#include "harness/transcript_rows.h"

namespace fw_test {
namespace {

// A command line refused: nothing on stdout, `err` the whole of stderr, and
// nothing ran (f.txt was not squeezed).
Row Refused(const char* name, RunSpec run, int exit_code, std::string err) {
  return {.name = name,
          .fixture = {{.path = "f.txt", .content = "f"}},
          .run = std::move(run),
          .expected = "",
          .exit_code = exit_code,
          .files = {{.path = "f.tqt", .exists = false}},
          .err = std::move(err)};
}

const std::string kSee = " (see fileward --help)\n";

TEST(CommandLine, RefusedBeforeAnythingRuns) {
  RunRows({
      Refused("two modes", {.args = {"--squeeze", "--unsqueeze", "f.txt"}}, 2,
              "fileward: --squeeze and --unsqueeze cannot be used together" + kSee),
      Refused("an unknown option in the squeeze mode", {.args = {"--squeeze", "--frob", "f.txt"}},
              2, "fileward: unknown option --frob" + kSee),
      Refused("an empty mapping", {.args = {"--drive", ""}, .keys = "X"}, 3,
              "fileward: --drive needs a drive mapping such as D=/srv/data" + kSee),
      Refused("an empty mapping in the squeeze mode", {.args = {"--drive=", "--squeeze", "f.txt"}},
              2, "fileward: --drive needs a drive mapping such as D=/srv/data" + kSee),
      Refused("an unknown option of the file manager", {.args = {"--bogus"}, .keys = "X"}, 3,
              "fileward: unknown option --bogus" + kSee),
      Refused("an output directory outside every drive",
              {.args = {"--squeeze", "--output", "/nowhere/out", "f.txt"},
               .drives = "C={root}:size=1000000:free=250000"},
              2, "fileward: the output directory /nowhere/out lies on no drive" + kSee),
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
  RunRows({
      Refused("a drive root quoted from the argument",
              {.args = {"--drive", "C=/nonexist\x1b]0;x\a"}, .keys = "X"}, 3,
              "fileward: drive C: root directory /nonexist\u2190]0;x\u2022 does not exist\n"),
      Refused("an unknown option", {.args = {"--fr\x1b[2Job\n"}, .keys = "X"}, 3,
              "fileward: unknown option --fr\u2190[2Job\u25D9" + kSee),
      Refused("a mapping of the environment",
              {.keys = "X",
               .drives = "C=/x:\x9b"
                         "31m"},
              3,
              "fileward: FILEWARD_DRIVES: bad drive mapping 'C=/x:\u00A2"
              "31m': unknown option\n"),
      Refused("an output directory named by the user",
              {.args = {"--unsqueeze", "--output",
                        "/no\x1b"
                        "where",
                        "f.txt"},
               .drives = "C={root}:size=1000000:free=250000"},
              2, "fileward: the output directory /no\u2190where lies on no drive" + kSee),
  });
}

}  // namespace
}  // namespace fw_test
