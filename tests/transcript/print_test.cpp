// Transcripts of printing (P) to a file target and to print commands: the exact
// bytes the printer gets, the MULTI-FILE runs, and a printer that fails.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/live_run.h"
#include "platform/printer.h"
#include "transcript/view_rows.h"

namespace fw_test {
namespace {

// The printer target lies outside the drive, so it never shows in the table.
const std::string kDrive = "C={root}/disk:size=1000000:free=250000";
const std::string kPrinterFile = "FILEWARD_PRINTER={root}/printer.out";
const std::string kQuestion = "\n\r\n\rPrint file(s) in WordStar format (Y/N)? ";
const std::string kNotReady = Msg("Printer not ready. Aborting.");

// P in SINGLE-FILE mode on the one file F.TXT with `content`, the WordStar
// answer `answer`; the printer file must then hold `printed`.
Row PrintRow(const char* name, const std::string& content, char answer,
             const std::string& printed) {
  const std::string line = Line(1, "F.TXT", FileRest(content.size()));
  return {name,
          {{.path = "disk/f.txt", .content = content}},
          {.keys = std::string("P") + answer + "X", .drives = kDrive, .env = {kPrinterFile}},
          StartOf("C:\\", 1000000, 250000, 1) + line + "P" + kQuestion +
              static_cast<char>(std::toupper(answer)) + line,
          1,
          {{.path = "printer.out", .content = printed}}};
}

TEST(PrintScreens, PrintBytes) {
  RunRows({
      PrintRow("CR LF, bare LF and bare CR: CR LF line ends, bare CRs dropped",
               "dos\r\nunix\nold\rmac\n", 'N', "dos\r\nunix\r\noldmac\r\n\f"),
      PrintRow("tabs expanded as on the screen", "\tX\nAB\tCD\n", 'N',
               std::string(9, ' ') + "X\r\nAB" + std::string(7, ' ') + "CD\r\n\f"),
      PrintRow("an empty file prints only the form feed", "", 'N', "\f"),
      PrintRow("a last line without a line feed", "one\nend", 'n', "one\r\nend\f"),
      PrintRow("N leaves bit 7 alone", "soft\x8d\nhard\xae\n", 'N', "soft\x8d\r\nhard\xae\r\n\f"),
      PrintRow("Y clears bit 7; a soft return reaches the printer as CR CR LF",
               "soft\x8d\nhard\xae\n", 'Y', "soft\r\r\nhard.\r\n\f"),
      PrintRow("lines come in pieces of 447; a piece's TAB stops count from its start",
               std::string(447, 'a') + "\tZ\n", 'N',
               std::string(447, 'a') + std::string(9, ' ') + "Z\r\n\f"),
      PrintRow("a Ctrl-Z ends the piece; where a line begins it ends the file",
               "ab\x1a"
               "cd\n\x1a"
               "never\n",
               'N', "abcd\r\n\f"),
      PrintRow("a CR LF split across the reader's 32 KiB blocks",
               std::string(32767, 'x') + "\r\ny\n", 'N', std::string(32767, 'x') + "\r\ny\r\n\f"),
      PrintRow("a Ctrl-Z first in the reader's second block ends only the piece",
               std::string(32768, 'x') + "\x1az\n", 'N', std::string(32768, 'x') + "z\r\n\f"),
      PrintRow("a NUL byte is printed, not taken as the end of the line", std::string("a\0b\n", 4),
               'N', std::string("a\0b\r\n\f", 6)),
  });
}

const Fixture kThree = {{.path = "disk/a.txt", .content = "A\n"},
                        {.path = "disk/b.txt", .content = "B\n"},
                        {.path = "disk/c.txt", .content = "C\n"}};
const std::string kA = Line(1, "A.TXT", FileRest(2));
const std::string kAm = Line(1, "A.TXT", FileRest(2), 'M');
const std::string kBm = Line(2, "B.TXT", FileRest(2), 'M');
const std::string kCm = Line(3, "C.TXT", FileRest(2), 'M');
const std::string kMulti = kA + "M MODE = MULTI-FILE" + kAm;

TEST(PrintScreens, PrintManyFiles) {
  const std::string work_start = StartOf("C:\\WORK", 1000000, 250000, 4);
  const std::string dot = Line(1, ".", "Jun 15,1990 10:07a [DIR] (     0)");
  const std::string re_read =
      kDiskChanged + kReadingDirectory + StatusHeader("C:\\WORK", 1000000, 250000, 4);
  RunRows({
      {"the tagged files in table order, each with its form feed",
       kThree,
       {.keys = "M+ +PNTX", .drives = kDrive, .env = {kPrinterFile}},
       StartOf("C:\\", 1000000, 250000, 3) + kMulti + "+ (Tag file=      2)" + kBm + " " + kCm +
           "+ (Tag file=      4)" + Line(1, "A.TXT", FileRest(2), 'M', '*') + "P" + kQuestion +
           "N" + SelectionPrompt("Print") + "T\n\r" + Line(1, "A.TXT", FileRest(2), 'M', '*'),
       1,
       {{.path = "printer.out", .content = "A\r\n\fC\r\n\f"}}},
      {"the untagged files meet the directories: each is re-read and printing goes on",
       {{.path = "disk/work/"},
        {.path = "disk/work/a.txt", .content = "A\n"},
        {.path = "disk/work/sub/"}},
       {.keys = "MPNUX", .cwd = "disk/work", .drives = kDrive, .env = {kPrinterFile}},
       work_start + dot + "M MODE = MULTI-FILE" +
           Line(1, ".", "Jun 15,1990 10:07a [DIR] (     0)", 'M') + "P" + kQuestion + "N" +
           SelectionPrompt("Print") + "U\n\r" + re_read + re_read + re_read +
           Line(1, ".", "Jun 15,1990 10:07a [DIR] (     0)", 'M'),
       1,
       {{.path = "printer.out", .content = "A\r\n\f"}}},
      {"a find that found its file leaves the stop flag set: the tagged files all print",
       kThree,
       {.keys = "M++FA.TXT\rPNTX", .drives = kDrive, .env = {kPrinterFile}},
       StartOf("C:\\", 1000000, 250000, 3) + kMulti + "+ (Tag file=      2)" + kBm +
           "+ (Tag file=      4)" + kCm + "F\n\r\n\rFile to find or wildcard:  A.TXT\n\r\n\r" +
           Line(1, "A.TXT", FileRest(2), 'M', '*') + "P" + kQuestion + "N" +
           SelectionPrompt("Print") + "T\n\r" + Line(1, "A.TXT", FileRest(2), 'M', '*'),
       1,
       {{.path = "printer.out", .content = "A\r\n\fB\r\n\f"}}},
      {"a copy that failed leaves the stop flag set: the tagged files all print",
       kThree,
       {.keys = "C\\NO\\X.TXT\rM++PNTX", .drives = kDrive, .env = {kPrinterFile}},
       StartOf("C:\\", 1000000, 250000, 3) + kA +
           "C\n\r\n\rCopy to what drive\\dir\\filename? \\NO\\X.TXT" +
           Msg("Cannot create destination file.") + kA + "M MODE = MULTI-FILE" + kAm +
           "+ (Tag file=      2)" + kBm + "+ (Tag file=      4)" + kCm + "P" + kQuestion + "N" +
           SelectionPrompt("Print") + "T\n\r" + kCm,
       1,
       {{.path = "printer.out", .content = "A\r\n\fB\r\n\f"}}},
      {"an answer other than T or U prints nothing; the printer is opened and closed",
       kThree,
       {.keys = "MPNKX", .drives = kDrive, .env = {kPrinterFile}},
       StartOf("C:\\", 1000000, 250000, 3) + kMulti + "P" + kQuestion + "N" +
           SelectionPrompt("Print") + "K\n\r" + kAm,
       1,
       {{.path = "printer.out", .content = ""}}},
  });
}

TEST(PrintScreens, PrinterFailures) {
  const std::string start = StartOf("C:\\", 1000000, 250000, 3);
  auto multi = [&](const std::string& printer, const std::string& faults = "") {
    return RunSpec{.keys = "MPNUX", .drives = kDrive, .faults = faults, .env = {printer}};
  };
  const std::string untagged_run =
      start + kMulti + "P" + kQuestion + "N" + SelectionPrompt("Print") + "U\n\r";
  RunRows({
      {"a print command that ends with a failure: the message once, however many files", kThree,
       multi("FILEWARD_PRINTER=|exit 3"), untagged_run + kNotReady + kAm},
      {"a command that takes every page and then fails is reported at the close",
       kThree,
       multi("FILEWARD_PRINTER=|cat >{root}/taken; exit 1"),
       untagged_run + kNotReady + kAm,
       1,
       {{.path = "taken", .content = "A\r\n\fB\r\n\fC\r\n\f"}}},
      {"a command that cannot be found is a printer that is not ready", kThree,
       multi("FILEWARD_PRINTER=|/nonexistent/print-it"), untagged_run + kNotReady + kAm},
      {"a print command that cannot be started",
       kThree,
       multi("FILEWARD_PRINTER=|cat >{root}/never", "open:2:EMFILE"),
       untagged_run + kNotReady + kAm,
       1,
       {{.path = "never", .exists = false}}},
      {"a working print command gets the bytes",
       kThree,
       multi("FILEWARD_PRINTER=|cat >{root}/piped"),
       untagged_run + kAm,
       1,
       {{.path = "piped", .content = "A\r\n\fB\r\n\fC\r\n\f"}}},
      {"what a print command writes to its output does not reach the screen",
       kThree,
       multi("FILEWARD_PRINTER=|echo request accepted; cat >{root}/piped"),
       untagged_run + kAm,
       1,
       {{.path = "piped", .content = "A\r\n\fB\r\n\fC\r\n\f"}}},
      {"a printer file that cannot be opened: the message once, nothing printed", kThree,
       multi("FILEWARD_PRINTER={root}/no/such/dir/printer.out"), untagged_run + kNotReady + kAm},
      {"a device failure while printing is the critical error of a printer",
       kThree,
       multi(kPrinterFile, "write:2+:EIO"),
       untagged_run + Msg("Printer not ready.") + kAm,
       1,
       {{.path = "printer.out", .content = "A\r\n"}}},
      {"after the print command a disk error is a disk error again",
       kThree,
       {.keys = "PNVX", .drives = kDrive, .faults = "read:3:ENOMEDIUM", .env = {kPrinterFile}},
       start + kA + "P" + kQuestion + "N" + kA + "V" + kViewHelp +
           Msg("Drive has no diskette or drive close is not closed.") + kA,
       1,
       {{.path = "printer.out", .content = "A\r\n\f"}}},
      {"the printer file itself is never printed into itself: the message once, nothing added",
       {{.path = "disk/out.prn", .content = "line\n"}},
       {.keys = "PNX", .drives = kDrive, .env = {"FILEWARD_PRINTER={root}/disk/out.prn"}},
       StartOf("C:\\", 1000000, 250000, 1) + Line(1, "OUT.PRN", FileRest(5)) + "P" + kQuestion +
           "N" + kNotReady + Line(1, "OUT.PRN", FileRest(5)),
       1,
       {{.path = "disk/out.prn", .content = "line\n"}}},
      {"a file that cannot be opened: the disk-change recovery, nothing printed",
       kThree,
       {.keys = "PNX", .drives = kDrive, .faults = "open:2:EACCES", .env = {kPrinterFile}},
       start + kA + "P" + kQuestion + "N" + kDiskChanged + kReadingDirectory +
           StatusHeader("C:\\", 1000000, 250000, 3) + kA,
       1,
       {{.path = "printer.out", .content = ""}}},
  });
}

// A print command that never ends (a queue client waiting on a stuck server).
// It writes down its process id, so that the test can look at it and end it.
std::string NeverEndingPrinter(const std::string& root) {
  return "FILEWARD_PRINTER=|echo $$ >" + root + "/lp.pid; exec sleep 1000 2>/dev/null";
}

// The process id a never-ending print command wrote down; 0 when none did.
pid_t PrintCommandPid(const std::string& root) {
  std::ifstream f(root + "/lp.pid");
  pid_t pid = 0;
  f >> pid;
  return pid;
}

// The state letter of a process (R, S, Z, ...), or 0 when there is no such
// process.
char StateOf(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), {});
  const size_t paren = stat.rfind(')');
  return paren == std::string::npos || paren + 2 >= stat.size() ? 0 : stat[paren + 2];
}

// Waits a while for a process to reach `state`; true when it did.
bool Reaches(pid_t pid, char state) {
  for (int i = 0; i < 500 && StateOf(pid) != state; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return StateOf(pid) == state;
}

// Ends whatever print command a test left running.
struct EndPrintCommand {
  std::string root;
  ~EndPrintCommand() {
    if (const pid_t pid = PrintCommandPid(root); pid > 0) ::kill(pid, SIGKILL);
  }
};

// The close of PRN waits for such a command a bounded time, or until ESC, then
// says the printer is not ready (once) and goes on; the command is left running.
// FILEWARD_PRINT_WAIT_MS stands in for dos::kPrintCommandWaitMs: the short one
// shows the bound (the run's time limit is far below the command's), the long
// one that ESC ends the wait before it.
TEST(PrintScreens, APrintCommandThatNeverEndsIsWaitedForABoundedTime) {
  static_assert(dos::kPrintCommandWaitMs <= 10000, "a few seconds");
  const std::string start = StartOf("C:\\", 1000000, 250000, 3);
  const std::string after_p = "P" + kQuestion + "N";
  struct Case {
    const char* name;
    std::string keys;
    int wait_ms;
    std::string expected;
  } cases[] = {
      {"the bound: the message once, the key typed ahead kept for the command loop", "PNMX", 300,
       start + kA + after_p + kNotReady + kA + "M MODE = MULTI-FILE" + kAm},
      {"three files into one command: the message once, at the close", "MPNUX", 300,
       start + kMulti + after_p + SelectionPrompt("Print") + "U\n\r" + kNotReady + kAm},
      {"ESC ends the wait at once and is taken", "PN\x1bX", 60000,
       start + kA + after_p + kNotReady + kA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree(kThree);
    EndPrintCommand end{tree.root()};
    const RunResult r =
        RunFileward(tree, {.keys = c.keys,
                           .drives = kDrive,
                           .env = {NeverEndingPrinter(tree.root()),
                                   "FILEWARD_PRINT_WAIT_MS=" + std::to_string(c.wait_ms)},
                           .timeout_seconds = 10});
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(SameOutput(c.expected, r.out)) << r.err;
    EXPECT_EQ(r.exit_code, 1);
    // Left to finish on its own: it still runs after the program has ended.
    const pid_t pid = PrintCommandPid(tree.root());
    ASSERT_GT(pid, 0);
    EXPECT_NE(StateOf(pid), 0);
    EXPECT_NE(StateOf(pid), 'Z');
  }
}

// A command left running that ends later is reaped at the next open of the
// printer: it does not stay behind as a zombie while the program runs on.
TEST(PrintScreens, APrintCommandLeftRunningIsReapedOnceItEnds) {
  TempTree tree(kThree);
  EndPrintCommand end{tree.root()};
  pid_t first = 0;
  char first_ended = 0, first_after = 0, second_ended = 0;
  const LiveResult r = RunLive({
      .keys = "PN",
      .cwd = tree.root() + "/disk",
      .env = {"PATH=/usr/bin:/bin", "TZ=UTC", "FILEWARD_DRIVES=C=" + tree.root() + "/disk",
              NeverEndingPrinter(tree.root()), "FILEWARD_PRINT_WAIT_MS=300"},
      .later_keys = {"PN", "X"},
      .between =
          [&](size_t step) {
            const pid_t pid = PrintCommandPid(tree.root());
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            // Ended, and nobody has waited for it yet: a zombie of the program.
            const bool zombie = Reaches(pid, 'Z');
            if (step == 0) {
              first = pid;
              first_ended = zombie ? 'Z' : StateOf(pid);
            } else {
              first_after = StateOf(first);
              second_ended = zombie ? 'Z' : StateOf(pid);
            }
          },
  });
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1);
  ASSERT_GT(first, 0);
  EXPECT_EQ(first_ended, 'Z');
  EXPECT_EQ(second_ended, 'Z');
  EXPECT_EQ(first_after, 0) << "the first command is still in the process table";
  // Each of the two print commands is reported once.
  size_t reports = 0;
  for (size_t at = 0; (at = r.out.find(kNotReady, at)) != std::string::npos; at += kNotReady.size())
    ++reports;
  EXPECT_EQ(reports, 2u);
}

}  // namespace
}  // namespace fw_test
