// Transcripts of S (free space), L and Z (log to a drive or directory, log to the
// directory at the pointer), * (the invoke path) and \ (list tagged or untagged
// names).

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cinttypes>
#include <string>

#include "fileops/space_command.h"
#include "harness/mount_namespace.h"
#include "platform/drives.h"
#include "transcript/browse_rows.h"

namespace fw_test {
namespace {

// Checks the commands that change or report the drive, directory and invoke path, and the one that
// lists names, by comparing complete transcripts. Most tests hand rows to RunRows with the
// three-drive fixture or kWork; small helpers build the repeated parts, so a row reads as start
// screen, prompt with its echoed answer, new header, entry line. The cases that need a symbolic
// link, a mount or 140 files prepare their own tree and compare one run directly. Free space on a
// host drive is measured in a child process, which mounts its own file system.
const std::string kDefault = "Jun 15,1990 10:07a [ARC] (     0)";
const std::string kDirLine = "Jun 15,1990 10:07a [DIR] (     0)";

// Three drives: C: and A: and B:, each with a WORK directory holding SUB.
const Fixture kDrives = {
    {.path = "c/"},          {.path = "c/x.txt"},          {.path = "a/"},
    {.path = "a/top.txt"},   {.path = "a/work/"},          {.path = "a/work/w.txt"},
    {.path = "a/work/sub/"}, {.path = "a/work/sub/s.txt"}, {.path = "b/"},
    {.path = "b/work/"},     {.path = "b/work/sub/"},      {.path = "b/work/sub/in.txt"},
};
// The sizes and free figures differ per drive, so a header taken from the wrong drive cannot
// match. Header and Start repeat these numbers and must be changed together with them.
const std::string kDriveSpec =
    "C={root}/c:size=1000000:free=250000,A={root}/a:size=720000:free=360000,"
    "B={root}/b:size=1440000:free=1000";

// Builds what is printed when a directory is read after the start. The figures follow from the
// first character of dir, so it must begin with the drive letter: "A:\\WORK" gives 720000 and
// 360000, and a letter other than A or B gets C's numbers.
std::string Header(const std::string& dir, int count) {
  const char d = dir[0];
  const uint64_t size = d == 'A' ? 720000 : d == 'B' ? 1440000 : 1000000;
  const uint64_t free = d == 'A' ? 360000 : d == 'B' ? 1000 : 250000;
  return kReadingDirectory + StatusHeader(dir, size, free, count);
}
// The same choice of figures as in Header, but for the opening screen of a run. A row with a drive
// mapping of its own has to call StartOf itself.
std::string Start(const std::string& dir, int count) {
  const char d = dir[0];
  const uint64_t size = d == 'A' ? 720000 : d == 'B' ? 1440000 : 1000000;
  const uint64_t free = d == 'A' ? 360000 : d == 'B' ? 1000 : 250000;
  return StartOf(dir, size, free, count);
}
// The answer is echoed in upper case, so typed must be given that way even when the row's keys are
// lower-case: x.txt is expected as X.TXT.
std::string Log(const std::string& typed) { return "L\n\r\n\rLog to what drive\\dir: " + typed; }
// Fits fixture files given without size or content, which show as 0 bytes with the default date.
// 'S' stands for SINGLE-FILE mode and the blank for an untagged entry.
std::string File(int n, const std::string& name, char drive) {
  return Line(n, name, kDefault, 'S', ' ', drive);
}
std::string Dir(int n, const std::string& name, char drive) {
  return Line(n, name, kDirLine, 'S', ' ', drive);
}

// The letter after S is taken at once, without Enter: in "SaSbX" the a and the b are answers. An
// unmapped letter still gets a figure, 0, while a key that is no letter gets neither the " is" nor
// the line break. The last row uses 500000000000 because a 32-bit count ends at 4294967295.
TEST(FreeSpaceScreens, SpaceCommand) {
  const std::string first = Start("C:\\", 1) + File(1, "X.TXT", 'C');
  const std::string ask = "S\n\rFree space for which drive: ";
  RunRows({
      {"a mapped drive: the letter, then its free bytes on the same line",
       kDrives,
       {.keys = "SaSbX", .cwd = "c", .drives = kDriveSpec},
       first + ask + "A is 360000\n\r" + File(1, "X.TXT", 'C') + ask + "B is 1000\n\r" +
           File(1, "X.TXT", 'C')},
      {"an unmapped letter: 0",
       kDrives,
       {.keys = "SQX", .cwd = "c", .drives = kDriveSpec},
       first + ask + "Q is 0\n\r" + File(1, "X.TXT", 'C')},
      {"a key that is not a letter: echoed, nothing more",
       kDrives,
       {.keys = "S5X", .cwd = "c", .drives = kDriveSpec},
       first + ask + "5" + File(1, "X.TXT", 'C')},
      {"a free space beyond 32 bits is shown in full",
       kDrives,
       {.keys = "SCX", .cwd = "c", .drives = "C={root}/c:size=900000000000:free=500000000000"},
       StartOf("C:\\", 900000000000, 500000000000, 1) + File(1, "X.TXT", 'C') + ask +
           "C is 500000000000\n\r" + File(1, "X.TXT", 'C')},
  });
}

// Without free=, S shows what the host lets this user write on the drive: on a
// small tmpfs of our own, nothing else changes it while we look.
TEST(FreeSpaceScreens, SpaceOnAHostDrive) {
  TempTree tree({{.path = "m/"}});
  const std::string mnt = tree.root() + "/m";
  const RunResult r = RunWithConsole("D", [&] {
    // The namespace has to come first, so that the mount stays private to this child. Exit code 77
    // tells the parent that the host does not permit this; 78 and 79 mark other failures of the
    // set-up.
    if (!EnterPrivateMountNamespace() || ::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1m") != 0)
      _exit(77);
    std::vector<dos::DriveSpec> specs;
    std::string error;
    if (!dos::ParseDriveSpecs("D=" + mnt, specs, error) || !dos::InitDrives(specs, mnt, error))
      _exit(78);
    fw::SpaceCommand('S');
    struct statvfs sv;
    if (::statvfs(mnt.c_str(), &sv) != 0) _exit(79);
    // Measured after the command, on a file system nobody else writes to, so both figures must
    // agree. The bar separates this number from the command's output, and the cast makes the
    // product 64 bits wide before multiplying.
    ChildPrintf("|%" PRIu64, static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize);
  });
  // Only code 77 counts as a missing ability of the host. After 78 or 79 no bar was written, so
  // the assertion below fails and shows the output.
  if (r.exit_code == 77) FW_NEEDS_MOUNTS("no private mount namespace here");
  const size_t bar = r.out.rfind('|');
  ASSERT_NE(bar, std::string::npos) << Visible(r.out);
  const std::string figure = r.out.substr(bar + 1);
  // An unmapped letter also reports 0, so equal figures of 0 would not show that the drive was
  // measured.
  EXPECT_NE(figure, "0");
  EXPECT_TRUE(SameOutput(AsWritten("\nFree space for which drive: D is " + figure + "\n"),
                         r.out.substr(0, bar)));
}

TEST(LogScreens, LogCommand) {
  RunRows({
      {"A: logs to A's root, not to its current directory",
       kDrives,
       {.args = {"A:\\WORK"}, .keys = "LA:\rX", .cwd = "c", .drives = kDriveSpec},
       Start("A:\\WORK", 4) + Dir(1, ".", 'A') + Log("A:") + Header("A:\\", 2) +
           File(1, "TOP.TXT", 'A')},
      {"B:SUB goes below B's current directory and makes B current",
       kDrives,
       {.args = {"B:\\WORK"}, .keys = "LC:\\\rLB:SUB\rX", .cwd = "c", .drives = kDriveSpec},
       Start("B:\\WORK", 3) + Dir(1, ".", 'B') + Log("C:\\") + Header("C:\\", 1) +
           File(1, "X.TXT", 'C') + Log("B:SUB") + Header("B:\\WORK\\SUB", 3) + Dir(1, ".", 'B')},
      {".. goes to the parent, \\ to the root of the current drive",
       kDrives,
       {.args = {"A:\\WORK\\SUB"}, .keys = "L..\rL\\\rX", .cwd = "c", .drives = kDriveSpec},
       Start("A:\\WORK\\SUB", 3) + Dir(1, ".", 'A') + Log("..") + Header("A:\\WORK", 4) +
           Dir(1, ".", 'A') + Log("\\") + Header("A:\\", 2) + File(1, "TOP.TXT", 'A')},
      {".. at a drive's root stays at the root",
       kDrives,
       {.args = {"A:\\"}, .keys = "L..\\..\rX", .cwd = "c", .drives = kDriveSpec},
       Start("A:\\", 2) + File(1, "TOP.TXT", 'A') + Log("..\\..") + Header("A:\\", 2) +
           File(1, "TOP.TXT", 'A')},
      {"a missing path or drive: Path not found., nothing changes",
       kDrives,
       {.keys = " LNOPE\rLQ:\rLx.txt\rX", .cwd = "c", .drives = kDriveSpec},
       Start("C:\\", 1) + File(1, "X.TXT", 'C') + " " + File(1, "X.TXT", 'C') + Log("NOPE") +
           Msg("Path not found.") + File(1, "X.TXT", 'C') + Log("Q:") + Msg("Path not found.") +
           File(1, "X.TXT", 'C') + Log("X.TXT") + Msg("Path not found.") + File(1, "X.TXT", 'C')},
      {"an empty answer or ESC does nothing",
       kDrives,
       {.keys = "L\rLA:\x1bX", .cwd = "c", .drives = kDriveSpec},
       Start("C:\\", 1) + File(1, "X.TXT", 'C') + Log("") + File(1, "X.TXT", 'C') + Log("A:") +
           File(1, "X.TXT", 'C')},
      {"an extended key in the answer: the path ends at its code 0",
       kDrives,
       {.args = {"A:\\WORK"},
        .keys = std::string("LSUB\0P\rX", 9),
        .cwd = "c",
        .drives = kDriveSpec},
       Start("A:\\WORK", 4) + Dir(1, ".", 'A') + Log("SUB P") + Header("A:\\WORK\\SUB", 3) +
           Dir(1, ".", 'A')},
      {"L runs with an empty table",
       {{.path = "c/"}, {.path = "a/"}, {.path = "a/top.txt"}, {.path = "b/"}},
       {.keys = "LA:\rX", .cwd = "c", .drives = kDriveSpec},
       Start("C:\\", 0) + "\n\rNo files." + Log("A:") + Header("A:\\", 1) +
           File(1, "TOP.TXT", 'A')},
  });
}

// A link to a directory is entered as a directory; ".." then goes back up in
// DOS terms, to the directory holding the link.
TEST(LogScreens, LogAndLogAtPointerFollowALinkToADirectory) {
  TempTree tree(kDrives);
  // The target is relative, so it resolves beside the link inside a/. The link sorts before
  // TOP.TXT and WORK, which raises the root's count from 2 to 3 and puts LNK at the pointer, where
  // the later Z finds it.
  ASSERT_EQ(::symlink("work", (tree.root() + "/a/lnk").c_str()), 0);
  const RunResult r = RunFileward(
      tree, {.args = {"A:\\"}, .keys = "LLNK\rL..\rZX", .cwd = "c", .drives = kDriveSpec});
  EXPECT_TRUE(SameOutput(Start("A:\\", 3) + Dir(1, "LNK", 'A') + Log("LNK") + Header("A:\\LNK", 4) +
                             Dir(1, ".", 'A') + Log("..") + Header("A:\\", 3) + Dir(1, "LNK", 'A') +
                             "Z\n\r\n\r" + kBanner + Header("A:\\LNK", 4) + Dir(1, ".", 'A'),
                         r.out));
}

// Z asks nothing: it prints the banner, reads the directory and starts again at entry 1. The
// injected fault makes the first chdir fail, and the screen still shows banner and header, but for
// C:\WORK with its 7 entries. On a file only the echo and the unchanged line appear.
TEST(LogScreens, LogAtPointer) {
  const std::string z = "Z\n\r\n\r" + kBanner;
  const std::string first = kWorkStart + Line(1, ".", kDot);
  RunRows({
      {"Z on .. in C:\\WORK logs to C:\\",
       kWork,
       {.keys = " ZX", .cwd = "work"},
       first + " " + Line(2, "..", kDot) + z + kReadingDirectory +
           StatusHeader("C:\\", 1000000, 250000, 1) + Line(1, "WORK", kDot)},
      {"Z on . reads the current directory again",
       kWork,
       {.keys = "ZX", .cwd = "work"},
       first + z + kReadingDirectory + StatusHeader("C:\\WORK", 1000000, 250000, 7) +
           Line(1, ".", kDot)},
      {"Z on a file does nothing, nothing is printed",
       kWork,
       {.keys = "BBBZX", .cwd = "work"},
       first + "B" + Line(7, "ZETA.BIN", kZeta) + "B" + Line(6, "SUB", kSub) + "B" +
           Line(5, "README.TXT", kReadme) + "Z" + Line(5, "README.TXT", kReadme)},
      {"Z whose directory change fails reads the old directory again",
       kWork,
       {.keys = "BBZX", .cwd = "work", .faults = "chdir:1:ENOENT"},
       first + "B" + Line(7, "ZETA.BIN", kZeta) + "B" + Line(6, "SUB", kSub) + z +
           kReadingDirectory + StatusHeader("C:\\WORK", 1000000, 250000, 7) + Line(1, ".", kDot)},
      {"Z on a subdirectory logs to it",
       kWork,
       {.keys = "BBZX", .cwd = "work"},
       first + "B" + Line(7, "ZETA.BIN", kZeta) + "B" + Line(6, "SUB", kSub) + z +
           kReadingDirectory + StatusHeader("C:\\WORK\\SUB", 1000000, 250000, 2) +
           Line(1, ".", kSub)},
  });
}

// The path is shown before the new one is asked for, so a second * proves what was stored. In the
// first row the keys run out inside the last prompt, and the transcript ends there. In the last
// row the refusal of PROG.TXT comes without "Program not found!", which shows that C:\BIN was
// searched and not a path with the P in it.
TEST(InvokePathScreens, InvokePathCommand) {
  const Fixture tree = {{.path = "bin/"}, {.path = "x.txt"}};
  const std::string first = StartOf("C:\\", 1000000, 250000, 2) + Line(1, "BIN", kDirLine);
  const std::string ask = "*\n\r\n\rCURRENT PATH: ";
  RunRows({
      {"ESC and an empty line keep the path; a new one replaces it",
       tree,
       {.keys = "*\x1b*\r*c:\\bin;c:\\dos\r*"},
       first + ask + "\n\rEnter new path: " + Line(1, "BIN", kDirLine) + ask +
           "\n\rEnter new path: " + Line(1, "BIN", kDirLine) + ask +
           "\n\rEnter new path: C:\\BIN;C:\\DOS" + Line(1, "BIN", kDirLine) + ask +
           "C:\\BIN;C:\\DOS\n\rEnter new path: "},
      {"the new path takes 65 characters; the 66th is refused",
       tree,
       {.keys = "*" + std::string(66, 'a') + "\r*\x1b"},
       first + ask + "\n\rEnter new path: " + std::string(65, 'A') + Line(1, "BIN", kDirLine) +
           ask + std::string(65, 'A') + "\n\rEnter new path: " + Line(1, "BIN", kDirLine)},
      {"an extended key in the new path: the path ends at its code 0, and I searches that",
       {{.path = "bin/"}, {.path = "bin/prog.txt"}, {.path = "x.txt"}},
       {.keys = std::string("*c:\\bin\0P\rIprog.txt\r*\x1b", 22)},
       first + ask + "\n\rEnter new path: C:\\BIN P" + Line(1, "BIN", kDirLine) +
           "I\n\rEnter program name: PROG.TXT" +
           Msg("Only '.BAT','.COM', and '.EXE' files may be executed.") + Line(1, "BIN", kDirLine) +
           ask + "C:\\BIN\n\rEnter new path: " + Line(1, "BIN", kDirLine)},
  });
}

// Lists of names as the list command writes them: each line "\n" and up to 6
// names in 13 columns.
std::string Names(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    // The break comes before a group of six, not after it, so a full last line has no break behind
    // it. Seven names give two lines, the second holding just the seventh.
    if (i % 6 == 0) out += "\n\r";
    // A name must not exceed 13 characters, because the unsigned subtraction would wrap to a huge
    // count. COMMAND.COM has 11 and gets 2 blanks.
    out += names[i] + std::string(13 - names[i].size(), ' ');
  }
  return out;
}
// Expected only once something is listed: with no entry of the chosen mark, or with a wrong
// answer, the entry line follows the question directly.
const std::string kListHead = "\n\rPress ESC anytime to abort list. .\n\r\n\r";
const std::string kPause = "\n\rPress any key to continue list.";

// The list tests for a key before each entry, and the last rows depend on how many keys are
// waiting. With seven entries, "aaaaaab" puts the b at the seventh test, so it survives as the
// next command and moves to the last entry. A lone b is taken at the first test and lost when
// later tests find nothing. With a and ESC, the second test stops the list after one name.
TEST(ListScreens, ListCommand) {
  const std::string first = kWorkStart + Line(1, ".", kDot);
  const std::string list = "\\" + SelectionPrompt("List");
  const std::string all_names =
      Names({".", "..", "COMMAND.COM", "HIDDEN.SYS", "README.TXT", "SUB", "ZETA.BIN"});
  RunRows({
      {"untagged entries: directories, . and .. too, the last entry listed",
       kWork,
       {.keys = "\\U", .cwd = "work"},
       first + list + "U\n\r" + kListHead + all_names + Line(1, ".", kDot)},
      {"tagged entries only; the pointer and the marks stay",
       kWork,
       {.keys = "B+\\T", .cwd = "work"},
       first + "B" + Line(7, "ZETA.BIN", kZeta) + "+ (Tag file=2000000)" + Line(1, ".", kDot) +
           list + "T\n\r" + kListHead + Names({"ZETA.BIN"}) + Line(1, ".", kDot)},
      {"no entry with the mark: nothing after the question",
       kWork,
       {.keys = "\\T", .cwd = "work"},
       first + list + "T\n\r" + Line(1, ".", kDot)},
      {"neither T nor U: nothing listed",
       kWork,
       {.keys = "\\QX", .cwd = "work"},
       first + list + "Q\n\r" + Line(1, ".", kDot)},
      {"a key taken by the key test before the last entry is the loop's next key",
       kWork,
       {.keys = "\\Uaaaaaab", .cwd = "work"},
       first + list + "U\n\r" + kListHead + all_names + Line(1, ".", kDot) + "B" +
           Line(7, "ZETA.BIN", kZeta)},
      {"a key taken earlier is replaced by the next key test that finds none",
       kWork,
       {.keys = "\\Ub", .cwd = "work"},
       first + list + "U\n\r" + kListHead + all_names + Line(1, ".", kDot)},
      {"ESC pressed during the list ends it at the next entry; the loop reads it again",
       kWork,
       {.keys = "\\Ua\x1b", .cwd = "work"},
       first + list + "U\n\r" + kListHead + Names({"."}) + "\n\r\n\r" + Line(1, ".", kDot) +
           "\xe2\x86\x90" + Line(1, ".", kDot)},
  });
}

TEST(ListScreens, ListOf140TaggedEntries) {
  TempTree tree({});
  tree.AddNumberedFiles("", "F", "TXT", 140);
  std::vector<std::string> names;
  std::string tagging;
  for (int i = 1; i <= 140; ++i) {
    char name[16];
    // Must produce the same names as AddNumberedFiles does, from F0001.TXT to F0140.TXT, as they
    // are expected both while tagging and in the list.
    std::snprintf(name, sizeof name, "F%04d.TXT", i);
    names.push_back(name);
    tagging += Line(i, name, kDefault) + " (Tag file=      0)";
  }
  const std::string start = StartOf("C:\\", 1000000, 250000, 140) + Line(1, "F0001.TXT", kDefault) +
                            "T\n\r\n\rTag what files: *.*" + tagging + "\n\r" +
                            Line(1, "F0001.TXT", kDefault, 'S', '*') + "\\" +
                            SelectionPrompt("List") + "T\n\r" + kListHead;
  // A page is 23 lines of 6 names, which makes 138; the remaining 2 follow after the pause.
  const std::vector<std::string> page(names.begin(), names.begin() + 138);
  const std::vector<std::string> rest(names.begin() + 138, names.end());
  // The key test before each entry takes one key: the 138th answers the pause.
  const RunResult r = RunFileward(tree, {.keys = "T*.*\r\\T" + std::string(138, 'k')});
  EXPECT_TRUE(SameOutput(start + Names(page) + kPause + "\n\r" + Names(rest) +
                             Line(1, "F0001.TXT", kDefault, 'S', '*'),
                         r.out));
  // From a pipe every key is taken by a key test, so an ESC as the 138th key
  // ends the list before the 138th name; the loop then reads it again.
  const RunResult esc = RunFileward(tree, {.keys = "T*.*\r\\T" + std::string(137, 'k') + "\x1b"});
  // The ESC is read before its entry is written, so the 138th name is missing and the pause is
  // never reached. The entry line then appears twice, once when the list ends and once after the
  // ESC is echoed as a command.
  const std::vector<std::string> most(names.begin(), names.begin() + 137);
  const std::string back = Line(1, "F0001.TXT", kDefault, 'S', '*');
  EXPECT_TRUE(SameOutput(start + Names(most) + "\n\r\n\r" + back + "\xe2\x86\x90" + back, esc.out));
}

}  // namespace
}  // namespace fw_test
