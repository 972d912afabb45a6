// Transcripts of F and G (find in the table, find again) and of H (hunt a file
// through every directory of a drive), with the walk's host rules: links to
// directories are not followed, unreadable directories are passed over, kernel
// pseudo file systems are not entered, other mounts are.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "fileops/hunt_command.h"
#include "harness/mount_namespace.h"
#include "harness/screens.h"
#include "harness/transcript.h"
#include "harness/transcript_rows.h"
#include "platform/drives.h"

namespace fw_test {
namespace {

// What follows the name on the entry line of a fixture file that gives only its path: one fixed
// time, the archive flag and a size of 0.
const std::string kDefault = "Jun 15,1990 10:07a [ARC] (     0)";
const std::string kDirLine = "Jun 15,1990 10:07a [DIR] (     0)";

// At C:\ in name order: A.TXT, B.DAT, REP, REPLY, REPORT.TXT, Z.TXT.
const Fixture kFindTree = {
    {.path = "a.txt"}, {.path = "b.dat"},      {.path = "rep"},
    {.path = "reply"}, {.path = "report.txt"}, {.path = "z.txt"},
};
// Slot 0 is a filler, so that the subscript equals the entry number on the screen, which counts
// from 1: kFindNames[4] is REPLY, the fourth entry in name order.
const char* const kFindNames[] = {"", "A.TXT", "B.DAT", "REP", "REPLY", "REPORT.TXT", "Z.TXT"};

// The line shown when the pointer rests on entry n. n indexes the array directly, so it must stay
// within 1 to 6, the entries of kFindTree.
std::string At(int n) { return Line(n, kFindNames[n], kDefault); }
// typed is the text as the screen shows it, not the keys: letters are echoed in upper case, so the
// keys "Frep*\r" go with Ask("REP*").
std::string Ask(const std::string& typed) {
  return "F\n\r\n\rFile to find or wildcard:  " + typed + "\n\r\n\r";
}
// At(1) runs while the globals are being set up and reads kDefault and kFindNames, so this line
// must stay below both. The 6 is the number of files in kFindTree and changes with it.
const std::string kFindStart = StartOf("C:\\", 1000000, 250000, 6) + At(1);

// A search starts at the entry after the pointer and wraps past the last one. With the pointer on
// 3, *.TXT gives 5, then G gives 6 and then 1. REP* asks for a blank extension, so G skips
// REPORT.TXT and goes from 4 back to 3. When no other entry matches, the pointer's own line is
// shown again without a message. X echoes nothing, so the expected text ends with an entry line.
TEST(FindScreens, FindCommand) {
  RunRows({
      {"REP finds the name REP, then (G) names that begin with REP",
       kFindTree,
       {.keys = "FREP\rGGGX"},
       kFindStart + Ask("REP") + At(3) + "G" + At(4) + "G" + At(5) + "G" + At(3)},
      {"REP* is REP?????: only names without an extension, wrapping past the rest",
       kFindTree,
       {.keys = "Frep*\rGGX"},
       kFindStart + Ask("REP*") + At(3) + "G" + At(4) + "G" + At(3)},
      {"*.TXT moves to the next .TXT after the pointer and wraps to the start",
       kFindTree,
       {.keys = "  F*.TXT\rGGX"},
       kFindStart + " " + At(2) + " " + At(3) + Ask("*.TXT") + At(5) + "G" + At(6) + "G" + At(1)},
      {"the only match at the pointer: the pointer stays, nothing is printed",
       kFindTree,
       {.keys = " F*.DAT\rX"},
       kFindStart + " " + At(2) + Ask("*.DAT") + At(2)},
      {"on the first entry the search ends at the last: the first is never tested",
       kFindTree,
       {.keys = "FA.TXT\rX"},
       kFindStart + Ask("A.TXT") + At(1)},
      {"G before any F steps to the next entry and wraps at the end",
       kFindTree,
       {.keys = "GBBGX"},
       kFindStart + "G" + At(2) + "B" + At(1) + "B" + At(6) + "G" + At(1)},
      {"after F answered with ESC, G steps on as before any F",
       kFindTree,
       {.keys = "FREP\x1bGX"},
       kFindStart + "F\n\r\n\rFile to find or wildcard:  REP\n\r\n\r" + At(1) + "G" + At(2)},
      {"an F pattern is kept for G after other commands",
       kFindTree,
       {.keys = "F*.DAT\r  GX"},
       kFindStart + Ask("*.DAT") + At(2) + " " + At(3) + " " + At(4) + "G" + At(2)},
  });
}

// The entry after the last is the first, and here they are the same one: the wrap brings G back to
// where it started, and the same line is printed a second time.
TEST(FindScreens, FindInATableOfOneEntry) {
  RunRows({
      {"G on the only entry does not move",
       {{.path = "only.txt"}},
       {.keys = "GX"},
       StartOf("C:\\", 1000000, 250000, 1) + Line(1, "ONLY.TXT", kDefault) + "G" +
           Line(1, "ONLY.TXT", kDefault)},
  });
}

// Drive D: for the hunt. Walk order (DOS names in byte order): D:, D:\OLD with
// A.BAK, D:\OLD\DEEP with B.BAK, D:\SUB, X.BAK in the root, D:\ZZ.
const Fixture kHuntTree = {
    {.path = "c/"},          {.path = "c/here.txt"},       {.path = "d/"},
    {.path = "d/x.bak"},     {.path = "d/old/"},           {.path = "d/old/a.bak"},
    {.path = "d/old/deep/"}, {.path = "d/old/deep/b.bak"}, {.path = "d/old/keep.txt"},
    {.path = "d/sub/"},      {.path = "d/sub/c.txt"},      {.path = "d/zz/"},
    {.path = "d/zz.bak/"},
};
// The size and free space of C are the figures passed to StartOf below and must agree with them. D
// has a volume label because the hunt tests it like a file name in the root: BACK* matches BACKUP,
// *.BAK does not.
const std::string kHuntDrives = "C={root}/c:size=1000000:free=250000,D={root}/d:label=BACKUP";
// The program starts on C:, whose single file is the whole table. The hunts on D: never change it,
// which is why the same entry line can close the rows.
const std::string kHuntStart = StartOf("C:\\", 1000000, 250000, 1) + Line(1, "HERE.TXT", kDefault);

// Only whether drive is empty matters here. The key pressed is not echoed; a letter shows up as
// the blank line after the question, and an empty string stands for a key that is no letter, after
// which H is over.
std::string HuntAsk(const std::string& typed, const std::string& drive) {
  return "H\n\r\n\rEnter name of file or wildcard to hunt: " + typed +
         "\n\rHunt for file(s) on which drive:" + (drive.empty() ? "" : "\n\r\n\r");
}
// The root is written D: without a backslash here, while a file in it is reported as D:\X.BAK, so
// the callers spell out both forms themselves.
std::string Searching(const std::string& path) { return "\n\rSearching --> " + path; }
// The \a is the bell rung with the question. answer is the key as echoed, whatever it was: Q
// appears just as Y or N does.
std::string Found(const std::string& path, char answer) {
  return "\n\r\n\rFound " + path + " . Continue Search (Y/N)?\a " + answer;
}

// A directory is walked to its bottom when its name comes up, before the later names beside it.
// That is why X.BAK in the root is reported after D:\SUB and before D:\ZZ. "File not found."
// closes a walk that reached its end, even if files were found on the way; an answer other than Y,
// or a read error, leaves it out.
TEST(HuntScreens, HuntCommand) {
  // H does not move the pointer, so the rows end with the line they started from, whichever way
  // the hunt ended.
  const std::string back = Line(1, "HERE.TXT", kDefault);
  RunRows({
      {"*.BAK, Y to every question: each directory in walk order, then File not found.",
       kHuntTree,
       {.keys = "H*.BAK\rdYYYX", .drives = kHuntDrives},
       kHuntStart + HuntAsk("*.BAK", "D") + Searching("D:") + Searching("D:\\OLD") +
           Found("D:\\OLD\\A.BAK", 'Y') + Searching("D:\\OLD\\DEEP") +
           Found("D:\\OLD\\DEEP\\B.BAK", 'Y') + Searching("D:\\SUB") + Found("D:\\X.BAK", 'Y') +
           Searching("D:\\ZZ") + Searching("D:\\ZZ.BAK") + Msg("File not found.") + back},
      {"N deep in the walk ends it at once, without File not found.",
       kHuntTree,
       {.keys = "H*.BAK\rDYNX", .drives = kHuntDrives},
       kHuntStart + HuntAsk("*.BAK", "D") + Searching("D:") + Searching("D:\\OLD") +
           Found("D:\\OLD\\A.BAK", 'Y') + Searching("D:\\OLD\\DEEP") +
           Found("D:\\OLD\\DEEP\\B.BAK", 'N') + back},
      {"any key but Y ends it too",
       kHuntTree,
       {.keys = "H*.BAK\rDQX", .drives = kHuntDrives},
       kHuntStart + HuntAsk("*.BAK", "D") + Searching("D:") + Searching("D:\\OLD") +
           Found("D:\\OLD\\A.BAK", 'Q') + back},
      {"a key that is not a letter at the drive question ends H without a message",
       kHuntTree,
       {.keys = "H*.BAK\r5X", .drives = kHuntDrives},
       kHuntStart + HuntAsk("*.BAK", "") + back},
      {"an unmapped letter: its Searching line, nothing found",
       kHuntTree,
       {.keys = "H*.BAK\rQX", .drives = kHuntDrives},
       kHuntStart + HuntAsk("*.BAK", "Q") + Searching("Q:") + Msg("File not found.") + back},
      {"an empty pattern ends H before the drive question",
       kHuntTree,
       {.keys = "H\rX", .drives = kHuntDrives},
       kHuntStart + "H\n\r\n\rEnter name of file or wildcard to hunt: " + back},
      {"the volume label is tested in the root; a matching directory is searched, not reported",
       kHuntTree,
       {.keys = "HBACK*\rDYX", .drives = kHuntDrives},
       kHuntStart + HuntAsk("BACK*", "D") + Searching("D:") + Found("D:\\BACKUP", 'Y') +
           Searching("D:\\OLD") + Searching("D:\\OLD\\DEEP") + Searching("D:\\SUB") +
           Searching("D:\\ZZ") + Searching("D:\\ZZ.BAK") + Msg("File not found.") + back},
      {"a directory named like the pattern is not reported",
       kHuntTree,
       {.keys = "HZZ.BAK\rDX", .drives = kHuntDrives},
       kHuntStart + HuntAsk("ZZ.BAK", "D") + Searching("D:") + Searching("D:\\OLD") +
           Searching("D:\\OLD\\DEEP") + Searching("D:\\SUB") + Searching("D:\\ZZ") +
           Searching("D:\\ZZ.BAK") + Msg("File not found.") + back},
      {"a read fault at the drive's root abandons the hunt with the error message",
       kHuntTree,
       {.keys = "H*.BAK\rDX", .drives = kHuntDrives, .faults = "readdir:6+:EIO"},
       kHuntStart + HuntAsk("*.BAK", "D") + Searching("D:") +
           Msg("Diskette I/O error. Check disk and try again.") + back},
      {"a read fault deeper down abandons it there",
       kHuntTree,
       {.keys = "H*.BAK\rDX", .drives = kHuntDrives, .faults = "readdir:15+:EIO"},
       kHuntStart + HuntAsk("*.BAK", "D") + Searching("D:") + Searching("D:\\OLD") +
           Msg("Diskette I/O error. Check disk and try again.") + back},
      {"the hunt leaves the table and the current directory as they were",
       kHuntTree,
       {.keys = "H*.TXT\rCYX", .drives = kHuntDrives},
       kHuntStart + HuntAsk("*.TXT", "C") + Searching("C:") + Found("C:\\HERE.TXT", 'Y') +
           Msg("File not found.") + back},
  });
}

// Runs H for *.BAK on D: = {root}/d with a Y to every question.
RunResult HuntAll(const TempTree& tree, const std::string& keys = "H*.BAK\rDYX") {
  // The default keys hold a single Y, which suits a tree with one match on D:. A second question
  // would take the X as its answer and end the hunt there.
  return RunFileward(tree, {.keys = keys, .drives = kHuntDrives});
}

// If a link were followed, its name would appear in a Searching line of its own, such as D:\B\TOC.
// The list of those lines is therefore the real check: the directory behind TOC holds no .BAK file
// that could give it away.
TEST(HuntScreens, HuntNeverFollowsALinkToADirectory) {
  TempTree tree({{.path = "c/"},
                 {.path = "c/here.txt"},
                 {.path = "d/"},
                 {.path = "d/a/"},
                 {.path = "d/a/x.bak"},
                 {.path = "d/b/"}});
  // A loop inside the drive, a link to the drive's own parent (outside it), and
  // a link to a directory outside the drive.
  ASSERT_EQ(::symlink("..", (tree.root() + "/d/a/loop").c_str()), 0);
  // A relative target counts from the directory that holds the link, so the same ".." leads to the
  // drive's root from d/a/loop, but out of the drive from here.
  ASSERT_EQ(::symlink("..", (tree.root() + "/d/up").c_str()), 0);
  ASSERT_EQ(::symlink((tree.root() + "/c").c_str(), (tree.root() + "/d/b/toc").c_str()), 0);
  const RunResult r = HuntAll(tree);
  EXPECT_TRUE(SameOutput(kHuntStart + HuntAsk("*.BAK", "D") + Searching("D:") + Searching("D:\\A") +
                             Found("D:\\A\\X.BAK", 'Y') + Searching("D:\\B") +
                             Msg("File not found.") + Line(1, "HERE.TXT", kDefault),
                         r.out));
  // 1 is the exit code of leaving with X, so the hunt ended and the main loop read the last key.
  EXPECT_EQ(r.exit_code, 1);
}

// What H wrote, run in a child (the body drops to an unprivileged user or makes
// mounts first) on D: = `root`.
RunResult HuntInChild(const std::string& root, const std::string& keys,
                      const std::function<bool()>& prepare) {
  // HuntCommand is called directly, without the main loop. The keys therefore start with the
  // pattern instead of H, no X is needed at the end, and the expected text has neither a start
  // screen nor an echoed H.
  return RunWithConsole(keys, [&] {
    // 77 tells the caller that the surroundings could not be set up, which is no failure of the
    // hunt. _exit ends the child at once, without the exit handlers it inherited from the test
    // process.
    if (!prepare()) _exit(77);
    std::vector<dos::DriveSpec> specs;
    std::string error;
    // The drives must be set up before the hunt asks for one. The callers do not look for 78, so
    // such an exit shows up as a mismatch with the expected text.
    if (!dos::ParseDriveSpecs("D=" + root, specs, error) || !dos::InitDrives(specs, root, error)) {
      _exit(78);
    }
    fw::HuntCommand('H');
  });
}

TEST(HuntScreens, HuntPassesOverDirectoriesItCannotRead) {
  TempTree tree({{.path = "a/"},
                 {.path = "a/x.bak"},
                 {.path = "locked/"},
                 {.path = "locked/in.bak"},
                 {.path = "z.bak"}});
  // The hunt runs as another user, who must be able to list the root whatever mode the tree was
  // created with.
  ASSERT_EQ(::chmod(tree.root().c_str(), 0755), 0);
  // Mode 0 forbids both listing and entering, so IN.BAK, which matches the pattern, must not be
  // reported.
  ASSERT_EQ(::chmod((tree.root() + "/locked").c_str(), 0), 0);
  const RunResult r = HuntInChild(tree.root(), "*.BAK\rDYY", [] {
    // The group goes first: once the user is no longer root, setgid would be refused.
    return ::setgid(65534) == 0 && ::setuid(65534) == 0;  // root reads everything
  });
  ::chmod((tree.root() + "/locked").c_str(), 0755);
  // GTEST_SKIP returns from the test, so the mode of locked has to be restored before this line
  // and not after the comparison.
  if (r.exit_code == 77) GTEST_SKIP() << "cannot drop privileges here";
  // The locked directory still gets its Searching line, since it is announced before it turns out
  // to be unreadable. The walk then goes on to Z.BAK without an error message, unlike after an I/O
  // error.
  EXPECT_TRUE(SameOutput(AsWritten("\n\nEnter name of file or wildcard to hunt: *.BAK\nHunt for "
                                   "file(s) on which drive:\n\n") +
                             Searching("D:") + Searching("D:\\A") + Found("D:\\A\\X.BAK", 'Y') +
                             Searching("D:\\LOCKED") + Found("D:\\Z.BAK", 'Y') +
                             Msg("File not found."),
                         r.out));
}

TEST(HuntScreens, HuntSearchesOtherMountsButNoPseudoFileSystems) {
  TempTree tree({{.path = "proc/"}, {.path = "tmp/"}, {.path = "z.bak"}});
  const std::string root = tree.root();
  const RunResult r = HuntInChild(root, "*.BAK\rDYY", [&] {
    // This has to come before the mounts, so that they are made in the child's own namespace, stay
    // invisible to the rest of the system and vanish with the child.
    if (!EnterPrivateMountNamespace()) return false;
    // A user namespace may not mount a proc of its own (it has no pid namespace
    // of its own); it may show the host's again.
    if (::mount("proc", (root + "/proc").c_str(), "proc", 0, nullptr) != 0 &&
        ::mount("/proc", (root + "/proc").c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
      return false;
    // A fresh tmpfs hides whatever the directory held, so M.BAK can only be created after this
    // mount.
    if (::mount("tmpfs", (root + "/tmp").c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    // If creat fails it returns -1, and close(-1) fails too, so this one comparison covers both
    // calls.
    return ::close(::creat((root + "/tmp/m.bak").c_str(), 0644)) == 0;
  });
  // 77 stands for any step of the preparation that failed, the mounts and the new file included.
  if (r.exit_code == 77) FW_NEEDS_MOUNTS("no private mount namespace here");
  // D:\PROC has no Searching line at all: it is left out before it is announced, whereas an
  // unreadable directory is announced first. The tmpfs is another file system too, yet it is
  // searched and M.BAK is found.
  EXPECT_TRUE(SameOutput(AsWritten("\n\nEnter name of file or wildcard to hunt: *.BAK\nHunt for "
                                   "file(s) on which drive:\n\n") +
                             Searching("D:") + Searching("D:\\TMP") + Found("D:\\TMP\\M.BAK", 'Y') +
                             Found("D:\\Z.BAK", 'Y') + Msg("File not found."),
                         r.out));
}

// A bind mount of an ancestor inside the drive shows the same directories again
// below themselves: the hunt passes over a directory it is already inside, so
// each is searched once and the walk ends.
TEST(HuntScreens, HuntSearchesEachDirectoryOnceThroughABindMountOfAnAncestor) {
  TempTree tree({{.path = "a/"},
                 {.path = "sub/"},
                 {.path = "sub/inner/"},
                 {.path = "sub/inner/back/"},
                 {.path = "sub/loop/"},
                 {.path = "sub/z.txt"}});
  const std::string root = tree.root();
  // Nothing in the tree matches *.BAK, so no question comes up and the keys can end with the drive
  // letter.
  const RunResult r = HuntInChild(root, "*.BAK\rD", [&] {
    // The drive's root below SUB, and SUB below itself.
    return EnterPrivateMountNamespace() &&
           ::mount(root.c_str(), (root + "/sub/loop").c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount((root + "/sub").c_str(), (root + "/sub/inner/back").c_str(), nullptr, MS_BIND,
                   nullptr) == 0;
  });
  if (r.exit_code == 77) FW_NEEDS_MOUNTS("no private mount namespace here");
  // BACK is SUB again and LOOP is the root again. The walk is inside both when it meets them, so
  // neither is announced, and A is not searched a second time as D:\SUB\LOOP\A.
  EXPECT_TRUE(SameOutput(AsWritten("\n\nEnter name of file or wildcard to hunt: *.BAK\nHunt for "
                                   "file(s) on which drive:\n\n") +
                             Searching("D:") + Searching("D:\\A") + Searching("D:\\SUB") +
                             Searching("D:\\SUB\\INNER") + Msg("File not found."),
                         r.out));
}

}  // namespace
}  // namespace fw_test
