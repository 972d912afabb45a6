// Start-up as a user of a Linux shell meets it: a start path typed as a host
// path, the environment variables the program reads among the host's own, and
// the lines on stderr that say what the program had to pass over. The screens
// stay as they are; what is passed over is said on stderr only.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "harness/screens.h"
#include "harness/transcript.h"

namespace fw_test {
namespace {

// Drive C: is the tree's c/; outside/ lies on no drive.
const Fixture kTree = {
    {.path = "c/"},
    {.path = "c/document/"},
    {.path = "c/some/"},
    {.path = "c/some/dir/"},
    {.path = "c/some/dir/a.txt", .content = "a"},
    {.path = "c/my long directory name/"},
    {.path = "c/my long directory name/b.txt", .content = "bb"},
    {.path = "c/bin/"},
    {.path = "c/bin/hi.bat", .content = "echo hi from the batch file\n"},
    {.path = "c/bin/sh", .content = "#!/bin/sh\nexec /bin/sh \"$@\"\n"},
    {.path = "outside/"},
    {.path = "outside/bin/"},
    {.path = "outside/sh", .content = "#!/bin/sh\n"},
    {.path = "a,b/"},
    {.path = "a,b/f.txt", .content = "f"},
    {.path = "a,b/g.txt", .content = "g"},
};
const std::string kDriveC = "C={root}/c:size=1000000:free=250000";

struct StartRow {
  const char* name;
  RunSpec run;
  std::string out;  // stdout, whole
  std::string err;  // stderr, whole; "{root}" for the tree's root
};

std::string ReplaceRoot(std::string text, const std::string& root) {
  for (size_t at; (at = text.find("{root}")) != std::string::npos;) text.replace(at, 6, root);
  return text;
}

void RunStartRows(const std::vector<StartRow>& rows) {
  for (const StartRow& row : rows) {
    SCOPED_TRACE(row.name);
    TempTree tree(kTree);
    ASSERT_EQ(::chmod((tree.root() + "/c/bin/sh").c_str(), 0755), 0);
    const RunResult r = RunFileward(tree, row.run);
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(SameOutput(row.out, r.out));
    EXPECT_TRUE(SameOutput(ReplaceRoot(row.err, tree.root()), r.err));
    EXPECT_EQ(r.exit_code, 1);
  }
}

// The first screen in a directory below the root of C: with `count` entries.
std::string Below(const std::string& dir, int count) {
  return StartOf(dir, 1000000, 250000, count) + Line(1, ".", kDirRest);
}

const std::string kAtRoot = StartOf("C:\\", 1000000, 250000, 4) + Line(1, "BIN", kDirRest);
const std::string kInBin = Below("C:\\BIN", 4);

TEST(StartUp, StartPathAsADosPathOrAHostDirectory) {
  RunStartRows({
      {"a host path, absolute, with a long name",
       {.args = {"{root}/c/my long directory name"}, .drives = kDriveC},
       Below("C:\\MYLONG~1", 3),
       ""},
      {"a host path relative to where the program starts",
       {.args = {"dir"}, .cwd = "c/some", .drives = kDriveC},
       Below("C:\\SOME\\DIR", 3),
       ""},
      {"a relative host path with a long name and ..",
       {.args = {"../my long directory name/"}, .cwd = "c/some", .drives = kDriveC},
       Below("C:\\MYLONG~1", 3),
       ""},
      {"a DOS path works as before",
       {.args = {"c:\\some\\dir"}, .drives = kDriveC},
       Below("C:\\SOME\\DIR", 3),
       ""},
      {"a DOS path that exists wins over the host directory of the same text",
       {.args = {"/bin"}, .drives = kDriveC},
       kInBin,
       ""},
      {"a DOS path that does not exist is passed over without a word",
       {.args = {"C:\\NOSUCH"}, .drives = kDriveC},
       kAtRoot,
       ""},
      {"a host directory on no drive: one line, and the start is where it was",
       {.args = {"{root}/outside"}, .drives = kDriveC},
       kAtRoot,
       "fileward: START-PATH {root}/outside lies on no drive; starting in the current "
       "directory (map a drive onto it to start there)\n"},
      {"neither: one line, and the start is where it was",
       {.args = {"some/dri"}, .cwd = "c", .drives = kDriveC},
       kAtRoot,
       "fileward: START-PATH some/dri is not a directory; starting in the current directory\n"},
      {"a long name that DOS would cut to one that exists is not taken for it",
       {.args = {"documents"}, .cwd = "c", .drives = kDriveC},
       kAtRoot,
       "fileward: START-PATH documents is not a directory; starting in the current "
       "directory\n"},
      {"written the DOS way, the name is cut as DOS cuts it",
       {.args = {"\\DOCUMENTS"}, .cwd = "c", .drives = kDriveC},
       Below("C:\\DOCUMENT", 2),
       ""},
      {"a file is not a directory",
       {.args = {"{root}/c/bin/sh"}, .drives = kDriveC},
       kAtRoot,
       "fileward: START-PATH {root}/c/bin/sh is not a directory; starting in the current "
       "directory\n"},
  });
}

const std::string kAsk = "*\n\r\n\rCURRENT PATH: ";

TEST(StartUp, VariablesAreFoundByTheirWholeNameAnywhere) {
  const std::string colors = "LS_COLORS=" + std::string(1753, 'c');
  RunStartRows({
      {"PATHX is not PATH",
       {.keys = "*\x1b", .drives = kDriveC, .env = {"PATHX=/nope", "PATH={root}/c/bin"}},
       kAtRoot + kAsk + "C:\\BIN\n\rEnter new path: " + Line(1, "BIN", kDirRest),
       ""},
      {"a stock LS_COLORS ahead of PATH loses nothing",
       {.keys = "*\x1b", .drives = kDriveC, .env = {colors, "PATH={root}/c/bin:{root}/c"}},
       kAtRoot + kAsk + "C:\\BIN;C:\\\n\rEnter new path: " + Line(1, "BIN", kDirRest),
       ""},
      {"COMSPEC behind a long variable runs a batch file",
       {.keys = "  E\r ",
        .cwd = "c/bin",
        .drives = kDriveC,
        .env = {colors, "COMSPEC={root}/c/bin/sh"}},
       kInBin + " " + Line(2, "..", kDirRest) + " " + Line(3, "HI.BAT", Rest(28)) + "E" +
           "\n\rEnter program parameters: \r\n" + AsWritten("\n\nC:C:\\BIN\\SH /c HI.BAT \n") +
           "hi from the batch file\n" + AsWritten("\n\nPress any key to return to FILEWARD\n") +
           kReadingDirectory + StatusHeader("C:\\BIN", 1000000, 250000, 4) + Line(1, ".", kDirRest),
       ""},
  });
}

TEST(StartUp, EntriesOnNoDriveAreNamedOnStderr) {
  const std::string note = " lies on no drive; map a drive onto it to reach it\n";
  RunStartRows({
      {"each PATH entry that lies on no drive, and a COMSPEC that does",
       {.keys = "*\x1b",
        .drives = kDriveC,
        .env = {"PATH={root}/outside/bin:{root}/c/bin:/nonexistent/bin:relative",
                "COMSPEC={root}/outside/sh"}},
       kAtRoot + kAsk + "C:\\BIN\n\rEnter new path: " + Line(1, "BIN", kDirRest),
       "fileward: PATH entry {root}/outside/bin" + note + "fileward: COMSPEC {root}/outside/sh" +
           note},
      {"mapped onto, they are reached",
       {.keys = "*\x1b",
        .drives = kDriveC + ",D={root}/outside",
        .env = {"PATH={root}/outside/bin:{root}/c/bin", "COMSPEC={root}/outside/sh"}},
       kAtRoot + kAsk + "D:\\BIN;C:\\BIN\n\rEnter new path: " + Line(1, "BIN", kDirRest),
       ""},
  });
}

TEST(StartUp, CommasInTheHostPathsOfDrives) {
  const std::string in_ab =
      StartOf("D:\\", 1000000, 250000, 2) + Line(1, "F.TXT", Rest(1), 'S', ' ', 'D');
  RunStartRows({
      {"--drive takes its whole word as one mapping",
       {.args = {"--drive", "D={root}/a,b:size=1000000:free=250000", "D:"}, .drives = kDriveC},
       in_ab,
       ""},
      {"FILEWARD_DRIVES takes \\, for a comma of the path",
       {.args = {"D:"}, .drives = kDriveC + ",D={root}/a\\,b:size=1000000:free=250000"},
       in_ab,
       ""},
  });
}

}  // namespace
}  // namespace fw_test
