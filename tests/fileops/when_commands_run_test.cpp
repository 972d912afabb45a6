// Transcripts of when the loop lets C, R, Y, D and "." run: C, R and Y not on a
// directory in SINGLE-FILE mode, D whatever the entry is, none of the four on an
// empty table, and "." always.
#include <gtest/gtest.h>

#include <string>

#include "harness/screens.h"
#include "harness/transcript_rows.h"

namespace fw_test {
namespace {

const std::string kDirRest = "Jun 15,1990 10:07a [DIR] (     0)";
const std::string kFileRest = "Jun 15,1990 10:07a [ARC] (     1)";

// C:\W holds ., .., A.TXT and the directory SUB.
const Fixture kWork = {{.path = "w/"}, {.path = "w/a.txt", .content = "a"}, {.path = "w/sub/"}};

struct Entry {
  const char* name;
  const std::string& rest;
};
const Entry kEntries[] = {
    {".", kDirRest}, {"..", kDirRest}, {"A.TXT", kFileRest}, {"SUB", kDirRest}};

// Start-up (and M for MULTI-FILE mode), then a space for each entry up to entry n.
std::string To(int n, char mode) {
  std::string s = StartOf("C:\\W", 1000000, 250000, 4);
  if (mode == 'M') s += Line(1, ".", kDirRest) + "M MODE = MULTI-FILE";
  for (int i = 1; i <= n; ++i) {
    if (i > 1) s += " ";
    s += Line(i, kEntries[i - 1].name, kEntries[i - 1].rest, mode);
  }
  return s;
}
std::string Sub(char mode = 'S') { return Line(4, "SUB", kDirRest, mode); }
const std::string kNone = "\n\rNo files.";

TEST(WhenCommandsRun, DirectoriesAndEmptyTables) {
  RunRows({
      {"SINGLE-FILE on a directory: C, R and Y do nothing, D still asks",
       kWork,
       {.keys = "   CRYDNX", .cwd = "w"},
       To(4, 'S') + "C" + Sub() + "R" + Sub() + "Y" + Sub() + "D\n\r\n\rDelete SUB (Y/N)? N" +
           Sub()},
      {"MULTI-FILE on a directory: C, R and Y ask their questions",
       kWork,
       {.keys = "M   C\x1bR\x1bY\x1bX", .cwd = "w"},
       To(4, 'M') + "C\n\r\n\rCopy to what drive\\dir? " + Sub('M') +
           "R\n\r\n\rRename files matching wildcard: " + Sub('M') +
           "Y\n\r\n\rSet file(s) to (A,H,R,S): " + Sub('M')},
      {"lower-case keys: c copies, its answer is upper-cased",
       kWork,
       {.keys = "  csub\\\rX", .cwd = "w"},
       To(3, 'S') + "C\n\r\n\rCopy to what drive\\dir\\filename? SUB\\" +
           "\n\rCopying A.TXT           -->   SUB\\A.TXT" + Line(3, "A.TXT", kFileRest),
       1,
       {{.path = "w/sub/a.txt", .content = "a"}}},
      {"an empty table: C, D, R and Y do nothing, \".\" asks",
       {{.path = "keep.txt", .size = 1}},
       {.args = {"C:\\", "*.XYZ"}, .keys = "CDRY.\x1bX"},
       StartOf("C:\\", 1000000, 250000, 0) + kNone + "C" + kNone + "D" + kNone + "R" + kNone + "Y" +
           kNone + ".\n\r\n\rEnter name of directory to make: " + kNone},
  });
}

}  // namespace
}  // namespace fw_test
