// Start-up as a user of a Linux shell meets it: a start path typed as a host
// path, the environment variables the program reads among the host's own, and
// the lines on stderr that say what the program had to pass over. The screens
// stay as they are; what is passed over is said on stderr only.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "harness/screens.h"
#include "harness/transcript.h"
#include "harness/transcript_rows.h"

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
// Size and free space are fixed here so that no screen depends on the host's disk; they must agree
// with the 1000000 and 250000 given to StartOf and StatusHeader below. Rows map a second drive by
// appending a comma and "D=..." to this string.
const std::string kDriveC = "C={root}/c:size=1000000:free=250000";

// A start-up row: the tree above, with its command processor executable; the
// program ends with X (exit code 1) and its stderr is compared whole ("{root}"
// for the tree's root).
Row StartUpRow(const char* name, RunSpec run, std::string out, std::string err) {
  // Each row gets the whole tree, so a directory added under c/ changes the counts in the expected
  // screens. An empty `err` is a check too: the run must then write nothing on stderr.
  return {.name = name,
          .fixture = kTree,
          .run = std::move(run),
          .expected = std::move(out),
          .setup = Executable({"c/bin/sh"}),
          .err = std::move(err)};
}

// The first screen in a directory below the root of C: with `count` entries.
std::string Below(const std::string& dir, int count) {
  // `count` includes "." and "..": C:\SOME\DIR with its one file gives 3, the empty C:\DOCUMENT
  // gives 2. A root has neither entry, so root screens are not built with this.
  return StartOf(dir, 1000000, 250000, count) + Line(1, ".", kDirRest);
}

// The four directories of c/, with BIN sorted first. Rows whose start path is passed over expect
// this screen.
const std::string kAtRoot = StartOf("C:\\", 1000000, 250000, 4) + Line(1, "BIN", kDirRest);
// 4 is ".", "..", HI.BAT and SH.
const std::string kInBin = Below("C:\\BIN", 4);

// The rows fix an order: the text is tried as a DOS path first, so "/bin" means C:\BIN, and only
// then as a host directory. A missing path with a drive letter and backslashes is dropped
// silently, while one that reads as a host path earns a line on stderr.
TEST(StartUp, StartPathAsADosPathOrAHostDirectory) {
  // DOCUMENTS has nine letters and DOS keeps eight, which gives the existing DOCUMENT. Typed as
  // "\DOCUMENTS" it therefore opens that directory; typed as "documents" it must not, and the
  // start stays at the root.
  RunRows({
      StartUpRow("a host path, absolute, with a long name",
                 {.args = {"{root}/c/my long directory name"}, .drives = kDriveC},
                 Below("C:\\MYLONG~1", 3), ""),
      StartUpRow("a host path relative to where the program starts",
                 {.args = {"dir"}, .cwd = "c/some", .drives = kDriveC}, Below("C:\\SOME\\DIR", 3),
                 ""),
      StartUpRow("a relative host path with a long name and ..",
                 {.args = {"../my long directory name/"}, .cwd = "c/some", .drives = kDriveC},
                 Below("C:\\MYLONG~1", 3), ""),
      StartUpRow("a DOS path works as before", {.args = {"c:\\some\\dir"}, .drives = kDriveC},
                 Below("C:\\SOME\\DIR", 3), ""),
      StartUpRow("a DOS path that exists wins over the host directory of the same text",
                 {.args = {"/bin"}, .drives = kDriveC}, kInBin, ""),
      StartUpRow("a DOS path that does not exist is passed over without a word",
                 {.args = {"C:\\NOSUCH"}, .drives = kDriveC}, kAtRoot, ""),
      StartUpRow("a host directory on no drive: one line, and the start is where it was",
                 {.args = {"{root}/outside"}, .drives = kDriveC}, kAtRoot,
                 "fileward: START-PATH {root}/outside lies on no drive; starting in the current "
                 "directory (map a drive onto it to start there)\n"),
      StartUpRow(
          "neither: one line, and the start is where it was",
          {.args = {"some/dri"}, .cwd = "c", .drives = kDriveC}, kAtRoot,
          "fileward: START-PATH some/dri is not a directory; starting in the current directory\n"),
      StartUpRow("a long name that DOS would cut to one that exists is not taken for it",
                 {.args = {"documents"}, .cwd = "c", .drives = kDriveC}, kAtRoot,
                 "fileward: START-PATH documents is not a directory; starting in the current "
                 "directory\n"),
      StartUpRow("written the DOS way, the name is cut as DOS cuts it",
                 {.args = {"\\DOCUMENTS"}, .cwd = "c", .drives = kDriveC}, Below("C:\\DOCUMENT", 2),
                 ""),
      StartUpRow("a file is not a directory", {.args = {"{root}/c/bin/sh"}, .drives = kDriveC},
                 kAtRoot,
                 "fileward: START-PATH {root}/c/bin/sh is not a directory; starting in the current "
                 "directory\n"),
  });
}

// The echoed key and the prompt, up to where the PATH stands in DOS form. The ESC after "*" in the
// rows leaves the path unchanged and brings the entry line back.
const std::string kAsk = "*\n\r\n\rCURRENT PATH: ";

// PATHX stands ahead of PATH in the first row, so a search by prefix would stop at /nope.
TEST(StartUp, VariablesAreFoundByTheirWholeNameAnywhere) {
  // With its name this entry is 1763 bytes long; placed first, it must not hide or cut short the
  // variables behind it.
  const std::string colors = "LS_COLORS=" + std::string(1753, 'c');
  // In the batch row two spaces step from "." to HI.BAT, E runs it, the return gives empty
  // parameters and the last space answers "Press any key". The directory is then read again, which
  // puts the pointer back on entry 1.
  RunRows({
      StartUpRow("PATHX is not PATH",
                 {.keys = "*\x1b", .drives = kDriveC, .env = {"PATHX=/nope", "PATH={root}/c/bin"}},
                 kAtRoot + kAsk + "C:\\BIN\n\rEnter new path: " + Line(1, "BIN", kDirRest), ""),
      StartUpRow(
          "a stock LS_COLORS ahead of PATH loses nothing",
          {.keys = "*\x1b", .drives = kDriveC, .env = {colors, "PATH={root}/c/bin:{root}/c"}},
          kAtRoot + kAsk + "C:\\BIN;C:\\\n\rEnter new path: " + Line(1, "BIN", kDirRest), ""),
      StartUpRow("COMSPEC behind a long variable runs a batch file",
                 {.keys = "  E\r ",
                  .cwd = "c/bin",
                  .drives = kDriveC,
                  .env = {colors, "COMSPEC={root}/c/bin/sh"}},
                 kInBin + " " + Line(2, "..", kDirRest) + " " + Line(3, "HI.BAT", Rest(28)) + "E" +
                     "\n\rEnter program parameters: \r\n" +
                     AsWritten("\n\nC:C:\\BIN\\SH /c HI.BAT \n") + "hi from the batch file\n" +
                     AsWritten("\n\nPress any key to return to FILEWARD\n") + kReadingDirectory +
                     StatusHeader("C:\\BIN", 1000000, 250000, 4) + Line(1, ".", kDirRest),
                 ""),
  });
}

// Being left out of the DOS path and being reported are separate: /nonexistent/bin and "relative"
// vanish from the PATH shown without a line, while the existing outside/bin gets one.
TEST(StartUp, EntriesOnNoDriveAreNamedOnStderr) {
  const std::string note = " lies on no drive; map a drive onto it to reach it\n";
  // The second row maps D: onto the same outside/, which turns both notes into silence and puts
  // D:\BIN ahead of C:\BIN, as in the host's PATH.
  RunRows({
      StartUpRow("each PATH entry that lies on no drive, and a COMSPEC that does",
                 {.keys = "*\x1b",
                  .drives = kDriveC,
                  .env = {"PATH={root}/outside/bin:{root}/c/bin:/nonexistent/bin:relative",
                          "COMSPEC={root}/outside/sh"}},
                 kAtRoot + kAsk + "C:\\BIN\n\rEnter new path: " + Line(1, "BIN", kDirRest),
                 "fileward: PATH entry {root}/outside/bin" + note +
                     "fileward: COMSPEC {root}/outside/sh" + note),
      StartUpRow("mapped onto, they are reached",
                 {.keys = "*\x1b",
                  .drives = kDriveC + ",D={root}/outside",
                  .env = {"PATH={root}/outside/bin:{root}/c/bin", "COMSPEC={root}/outside/sh"}},
                 kAtRoot + kAsk + "D:\\BIN;C:\\BIN\n\rEnter new path: " + Line(1, "BIN", kDirRest),
                 ""),
  });
}

TEST(StartUp, CommasInTheHostPathsOfDrives) {
  // The root of D: holds just the two files, hence 2 without dot entries; the last argument of
  // Line is the drive letter, needed because this entry is not on C:.
  const std::string in_ab =
      StartOf("D:\\", 1000000, 250000, 2) + Line(1, "F.TXT", Rest(1), 'S', ' ', 'D');
  // A bare comma separates mappings in FILEWARD_DRIVES, so one inside a path needs a backslash
  // there; --drive holds a single mapping and needs none.
  RunRows({
      StartUpRow(
          "--drive takes its whole word as one mapping",
          {.args = {"--drive", "D={root}/a,b:size=1000000:free=250000", "D:"}, .drives = kDriveC},
          in_ab, ""),
      StartUpRow("FILEWARD_DRIVES takes \\, for a comma of the path",
                 {.args = {"D:"}, .drives = kDriveC + ",D={root}/a\\,b:size=1000000:free=250000"},
                 in_ab, ""),
  });
}

}  // namespace
}  // namespace fw_test
