// Transcripts of start paths and file masks, a directory larger than the table,
// and the critical-error report raised in the middle of the first directory
// read. (Extended keys: host_keys_test.cpp.)

#include <gtest/gtest.h>

#include <string>

#include "transcript/browse_rows.h"

namespace fw_test {
namespace {

// Two sibling folders, each the root of one drive. The sizes differ so that the bracketed number
// in an expected line (7, 3 or 2) also tells which file was listed.
const Fixture kTwoDrives = {
    {.path = "c/"},      {.path = "c/x.txt", .size = 7},
    {.path = "b/"},      {.path = "b/top.txt", .size = 3},
    {.path = "b/work/"}, {.path = "b/work/w.txt", .size = 2},
};
// The size and free figures are fixed here so that the status header does not depend on the host's
// disk. They return as the second and third arguments of StartOf: 720000 and 360000 for B.
const std::string kTwoDriveSpec =
    "C={root}/c:size=1000000:free=250000,B={root}/b:size=720000:free=360000";
// The date and time expected for entries whose fixture row gives none. Each use appends the
// attribute and the size.
const std::string kDefault = "Jun 15,1990 10:07a";

TEST(StartPathScreens, StartPaths) {
  RunRows({
      {"B: makes drive B current at its own current directory",
       kTwoDrives,
       {.args = {"B:"}, .keys = " X", .cwd = "c", .drives = kTwoDriveSpec},
       StartOf("B:\\", 720000, 360000, 2) +
           Line(1, "TOP.TXT", kDefault + " [ARC] (     3)", 'S', ' ', 'B') + " " +
           Line(2, "WORK", kDefault + " [DIR] (     0)", 'S', ' ', 'B')},
      {"b:\\work changes B's directory, then makes B current",
       kTwoDrives,
       {.args = {"b:\\work"}, .keys = "BX", .cwd = "c", .drives = kTwoDriveSpec},
       StartOf("B:\\WORK", 720000, 360000, 3) +
           Line(1, ".", kDefault + " [DIR] (     0)", 'S', ' ', 'B') + "B" +
           Line(3, "W.TXT", kDefault + " [ARC] (     2)", 'S', ' ', 'B')},
      {"a missing directory: no message, the start directory stays",
       kTwoDrives,
       {.args = {"C:\\NOPE"}, .keys = "X", .cwd = "c", .drives = kTwoDriveSpec},
       StartOf("C:\\", 1000000, 250000, 1) + Line(1, "X.TXT", kDefault + " [ARC] (     7)")},
      {"a missing directory on another drive: that drive becomes current",
       kTwoDrives,
       {.args = {"b:\\nope"}, .keys = "X", .cwd = "c", .drives = kTwoDriveSpec},
       StartOf("B:\\", 720000, 360000, 2) +
           Line(1, "TOP.TXT", kDefault + " [ARC] (     3)", 'S', ' ', 'B')},
      {"a drive that does not exist leaves the current drive",
       kTwoDrives,
       {.args = {"Q:\\"}, .keys = "X", .cwd = "c", .drives = kTwoDriveSpec},
       StartOf("C:\\", 1000000, 250000, 1) + Line(1, "X.TXT", kDefault + " [ARC] (     7)")},
  });
}

TEST(StartPathScreens, FileMasks) {
  RunRows({
      {"*.COM: only names with that extension, counted in the header",
       kWork,
       {.args = {"C:\\WORK", "*.COM"}, .keys = " X"},
       StartOf("C:\\WORK", 1000000, 250000, 1) + Line(1, "COMMAND.COM", kCommand) + " " +
           Line(1, "COMMAND.COM", kCommand)},
      {"lower-case mask is normalised the same way",
       kWork,
       {.args = {"c:\\work", "*.com"}, .keys = "X"},
       StartOf("C:\\WORK", 1000000, 250000, 1) + Line(1, "COMMAND.COM", kCommand)},
      {"*: only names without an extension",
       kWork,
       {.args = {"C:\\WORK", "*"}, .keys = "  X"},
       StartOf("C:\\WORK", 1000000, 250000, 3) + Line(1, ".", kDot) + " " + Line(2, "..", kDot) +
           " " + Line(3, "SUB", kSub)},
  });
}

// Of 1100 files the first 1024 are kept. The header counts only those, B stops at F1024.TXT, and
// no message tells of the other 76.
TEST(ListingLimits, MoreEntriesThanTheTableHolds) {
  TempTree tree({});
  tree.AddNumberedFiles("", "F", "TXT", 1100);
  const RunResult r = RunFileward(tree, {.keys = "BX"});
  const std::string rest = kDefault + " [ARC] (     0)";
  EXPECT_TRUE(SameOutput(StartOf("C:\\", 1000000, 250000, 1024) + Line(1, "F0001.TXT", rest) + "B" +
                             Line(1024, "F1024.TXT", rest),
                         r.out));
  // 1 is the exit code of an ordinary end by X, not a sign of failure. Compare 0 for --version and
  // 3 for settings that cannot be used.
  EXPECT_EQ(r.exit_code, 1);
}

// A fault reads as call, occurrence, error: stat:3:EIO lets two stat calls through and fails the
// third.
TEST(CriticalErrorScreens, CriticalErrorDuringTheFirstRead) {
  // The read is abandoned after the first entries; the report comes before the
  // first entry line, the status header is not shown, and the table keeps what
  // was read.
  const std::string cut = kStartupScreen + "\n\rPlease wait. . . reading in directory. . .";
  // The bell comes right after the text, before the line breaks. The sum has to start from a
  // std::string, because two character pointers cannot be added.
  auto report = [](const char* text) { return std::string("\n\r\n\r") + text + "\a\n\r\n\r"; };
  // Two spaces from "." go to ".." and wrap back to ".", which shows that the table holds exactly
  // the two entries read before the fault.
  const std::string two = Line(1, ".", kDot) + " " + Line(2, "..", kDot) + " " + Line(1, ".", kDot);
  // The fault strikes at the same place in each row, so only the error number, and with it the
  // message, differs.
  RunRows({
      {"code 11, read fault",
       kWork,
       {.keys = "  X", .cwd = "work", .faults = "stat:3:EIO"},
       cut + report("Diskette I/O error. Check disk and try again.") + two},
      {"code 0, write protect",
       kWork,
       {.keys = "  X", .cwd = "work", .faults = "stat:3:EROFS"},
       cut + report("Disk is write protected -- Remove protective tab and try again.") + two},
      {"code 2, not ready, no printer open",
       kWork,
       {.keys = "  X", .cwd = "work", .faults = "stat:3:ENOMEDIUM"},
       cut + report("Drive has no diskette or drive close is not closed.") + two},
      {"code 4, data error",
       kWork,
       {.keys = "  X", .cwd = "work", .faults = "stat:3:EBADMSG"},
       cut + report("Error in current operation. Try again") + two},
  });
}

TEST(CriticalErrorScreens, CriticalErrorInsideACommand) {
  // The help screen fails at its status header (the drive has no fixed free
  // figure, so the host is asked; the first ask, at start-up, goes through).
  // The command is abandoned there, the report follows, and the loop goes on at
  // the entry the pointer was on.
  TempTree tree(kWork);
  const RunResult r = RunFileward(
      tree,
      {.keys = " ?X", .cwd = "work", .drives = "C={root}:size=1000000", .faults = "statfs:2:EIO"});
  // Only the end of the output is compared: the start-up header shows the free space the host
  // reported, which varies between machines.
  const std::string tail = Line(2, "..", kDot) + "?" + kBanner + "\n\r" + kHelpLines +
                           "\n\r\n\rDiskette I/O error. Check disk and try again.\a\n\r\n\r" +
                           Line(2, "..", kDot);
  // This must stop the test when the output is too short. Otherwise the unsigned subtraction below
  // would wrap and substr would throw.
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_TRUE(SameOutput(tail, r.out.substr(r.out.size() - tail.size())));
  EXPECT_EQ(r.exit_code, 1);
}

// Eight names of 8 letters and seven separators make 71 characters, so a path cut at the old limit
// would show up in the header.
TEST(ListingLimits, DeepDirectoriesAreShownInFull) {
  // Deeper than the 61 characters DOS could hold.
  const std::string deep =
      "aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/gggggggg/hhhhhhhh";
  RunRows({
      {"the current directory string holds any depth",
       {{.path = deep + "/"}, {.path = deep + "/end.txt", .size = 1}},
       {.keys = "X", .cwd = deep},
       StartOf("C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHHHHHH",
               1000000, 250000, 3) +
           Line(1, ".", kDefault + " [DIR] (     0)")},
  });
}

// In the keyboard row the very first read fails, so the space and the X are never seen and one
// entry line is all that appears. The "1+" in the screen row means the first call and every later
// one. In the last row WORK is itself the entry listed, and kDot fits it because a directory shows
// the same date, mark and size.
TEST(CriticalErrorScreens, ConsoleAndStartUpCallsFailThroughTheSeam) {
  RunRows({
      {"a keyboard that fails ends the program as the end of the keys does",
       kWork,
       {.keys = " X", .cwd = "work", .faults = "conin:1:EIO"},
       kWorkStart + Line(1, ".", kDot)},
      {"a screen that fails loses the text, the keys still work",
       kWork,
       {.keys = " X", .cwd = "work", .faults = "conout:1+:EIO"},
       ""},
      {"no host current directory: the start is the root of C:",
       kWork,
       {.keys = "X", .cwd = "work", .faults = "getcwd:1:EACCES"},
       StartOf("C:\\", 1000000, 250000, 1) + Line(1, "WORK", kDot)},
  });
  TempTree tree(kWork);
  // The drive's root is resolved before the first screen, so a failure there leaves the screen
  // output empty and is told on the error output instead.
  const RunResult r = RunFileward(tree, {.keys = "X", .faults = "realpath:1:EACCES"});
  EXPECT_EQ(r.out, "");
  // rfind with position 0 can match only at the very start, which makes this a prefix test. The
  // rest of the message is left open and is printed if the check fails.
  EXPECT_EQ(r.err.rfind("fileward: drive C: root directory ", 0), 0u) << r.err;
  EXPECT_EQ(r.exit_code, 3);
}

TEST(HostOptionScreens, HostOptions) {
  TempTree tree({});
  const RunResult version = RunFileward(tree, {.args = {"--version"}});
  EXPECT_EQ(version.out, "FILEWARD 2.00 (fileward 2.0.0)\n");
  EXPECT_EQ(version.exit_code, 0);
  const RunResult help = RunFileward(tree, {.args = {"--help"}});
  EXPECT_EQ(help.out.rfind("usage: fileward [--drive MAPPING]... [START-PATH [FILE-MASK]]\n", 0),
            0u);
  EXPECT_NE(help.out.find("FILEWARD_DRIVES"), std::string::npos);
  EXPECT_EQ(help.exit_code, 0);
  // Settings that cannot be used end before anything is shown, with exit code 3.
  for (const char* bad : {"--drive=C=/nonexistent/fileward", "--bogus"}) {
    // The X key matters if a bad setting were accepted: the program would then show its screen and
    // end with 1, failing these checks.
    const RunResult r = RunFileward(tree, {.args = {bad}, .keys = "X"});
    EXPECT_EQ(r.out, "") << bad;
    EXPECT_NE(r.err, "") << bad;
    EXPECT_EQ(r.exit_code, 3) << bad;
  }
}

}  // namespace
}  // namespace fw_test
