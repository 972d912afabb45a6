// Transcripts of the D command: the keys typed, everything written, and what is
// left on disk afterwards.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>

#include "harness/file_checks.h"
#include "harness/mount_namespace.h"
#include "harness/screens.h"
#include "harness/small_disk.h"
#include "harness/transcript_rows.h"

namespace fw_test {
namespace {

// Making a link inside a directory sets that directory's modification time to now, so the link
// setups below put this fixed time back afterwards.
const std::string kDefaultTime = "1990-06-15 10:07:00";

// C:\W holds ., .., A.TXT (100 bytes), B.TXT (200), C.TXT (300), EMPTY, RO.TXT
// (read-only) and SUB, a tree with hidden, system and read-only files.
Fixture Tree(Fixture more = {}) {
  // Host names are lower case, while the expected screens show them in upper case. A directory
  // comes before what lies in it. In the DOS attribute byte 0x02 is hidden, 0x04 system and 0x01
  // read-only, so hidden.sys (0x06) is hidden and system, and all.bin (0x07) is all three.
  // C:\OUTSIDE sits beside C:\W, so a delete that strays out of C:\W has something to damage that
  // the checks can see.
  Fixture f = {{.path = "c/"},
               {.path = "c/w/"},
               {.path = "c/w/a.txt", .content = std::string(100, 'a')},
               {.path = "c/w/b.txt", .content = std::string(200, 'b')},
               {.path = "c/w/c.txt", .content = std::string(300, 'c')},
               {.path = "c/w/empty/"},
               {.path = "c/w/ro.txt", .content = "ro", .read_only = true},
               {.path = "c/w/sub/"},
               {.path = "c/w/sub/hidden.sys", .content = "h", .dos_attr = 0x06},
               {.path = "c/w/sub/ro.dat", .content = "r", .read_only = true},
               {.path = "c/w/sub/all.bin", .content = "x", .dos_attr = 0x07, .read_only = true},
               {.path = "c/w/sub/.dotfile", .content = "d"},
               {.path = "c/w/sub/deep/"},
               {.path = "c/w/sub/deep/x.txt", .content = "x"},
               {.path = "c/w/sub/deep/more/"},
               {.path = "c/outside/"},
               {.path = "c/outside/keep.txt", .content = "kept", .read_only = true}};
  // The extra entries go last, so they can lie in directories the base tree has already named, as
  // c/w/sub/bound/ does.
  f.insert(f.end(), more.begin(), more.end());
  return f;
}
// Drive C is the tree's c directory. The size and free figures are fixed here and must equal the
// 1000000 and 250000 in the expected headers. Because they are fixed, a header after a delete
// still shows 250000 free. Rows that need a read-only drive append ":ro".
const std::string kDrives = "C={root}/c:size=1000000:free=250000";

// What follows the name on an entry line, looked up with at(), which throws for a name not listed.
// A new name in the fixture therefore needs a row here before L can show it. LNK has the text of a
// directory because its target is one.
const std::map<std::string, std::string> kRests = {
    {".", kDirRest},      {"..", kDirRest},    {"A.TXT", Rest(100)},       {"B.TXT", Rest(200)},
    {"C.TXT", Rest(300)}, {"EMPTY", kDirRest}, {"RO.TXT", Rest(2, "R..")}, {"SUB", kDirRest},
    {"LNK", kDirRest}};
// The order in which C:\W is listed, counted from 1 by E: E(3) is A.TXT and E(8) is SUB. Eight is
// the highest n, as E does not check its index.
const char* const kNames[] = {".", "..", "A.TXT", "B.TXT", "C.TXT", "EMPTY", "RO.TXT", "SUB"};

// The entry line of `name` at position n.
std::string L(int n, const std::string& name, char mode = 'S', char mark = ' ') {
  // Number and name are passed separately because places shift once something is deleted: with
  // A.TXT gone, the line at place 3 is L(3, "B.TXT"), which E(3) could not give. The mode is S for
  // single-file or M for multi-file.
  return Line(n, name, kRests.at(name), mode, mark);
}
// The entry line of entry n of the full C:\W.
std::string E(int n, char mode = 'S', char mark = ' ') { return L(n, kNames[n - 1], mode, mark); }
// Start-up, then a space for each entry up to entry n.
std::string To(int n, int count = 8) {
  // The first entry is shown at start-up without a key, so reaching entry n takes n - 1 spaces.
  // To(3) goes with keys that begin with two spaces and ends on A.TXT. The count changes the
  // header figure, not the names that are shown.
  std::string s = StartOf("C:\\W", 1000000, 250000, count) + E(1);
  for (int i = 2; i <= n; ++i) s += " " + E(i);
  return s;
}
// The header that is written again once something has been deleted, with the number of entries
// left. Its absence from an expected screen is itself a check: the rows where nothing went show
// the entry line straight after the last question or message.
std::string Header(int count) { return "\n\r\n\r" + StatusHeader("C:\\W", 1000000, 250000, count); }
// The answer is part of the expected text because the program echoes the key. The echo is in upper
// case: rows that type a small x expect X.
std::string Ask(const std::string& name, char answer) {
  return "\n\rDelete " + name + " (Y/N)? " + answer;
}
// Written before the directory is touched, so it also appears where the directory then stays: on a
// declined question, a write-protected drive or a critical error.
std::string Removing(const std::string& path) { return "\n\rRemoving --> " + path; }
// Follows the Removing line, for a directory that holds something. An empty directory, or a link
// to a directory, goes without it.
std::string HasFiles(const std::string& name, char answer) {
  return "\n\r" + name + " has files in it. Do you wish for me to delete them (Y/N)? " + answer;
}
// A further question after the delete has already been confirmed, or after the Deleting line when
// the user chose not to be prompted.
std::string ReadOnly(const std::string& name, char answer) {
  return "\n\r" + name + " is READ ONLY. Delete anyway (Y/N)? " + answer;
}
// Takes the place of the Ask question for an entry when the user answered N to being prompted.
std::string Deleting(const std::string& name) { return "\n\rDeleting --> " + name; }
// The running total in bytes, right-aligned to seven places: 100 gives four spaces and then 100.
// The fixed text, the widest 64-bit number and the closing zero need 33 characters, so 48 is
// enough.
std::string Tagged(long total) {
  char buf[48];
  std::snprintf(buf, sizeof buf, " (Tag file=%7ld)", total);
  return buf;
}
const std::string kMulti = "M MODE = MULTI-FILE";
// Any answer can be passed, since one row gives neither Y nor N and expects the command to end
// there.
std::string Prompted(char answer) {
  return std::string("\n\rDo you wish to be prompted (Y/N)? ") + answer;
}
// T picks the tagged entries and U the untagged ones. The line break after the answer belongs to
// this prompt, so the next expected piece starts on a new line.
std::string Select(char answer) { return SelectionPrompt("Delete") + answer + "\n\r"; }

// The second check makes sure that only SUB went and the directory holding it still stands.
const std::vector<FileCheck> kSubGone = {{.path = "c/w/sub", .exists = false},
                                         {.path = "c/w", .is_dir = true}};

// Keys are read from left to right: spaces move the pointer, D starts the delete, Y or N answer
// its questions in turn, and the last X ends the run. A row whose questions outnumber its answers
// would take X as an answer, so keys and expected questions must be changed together.
TEST(DeleteCommand, SingleFile) {
  // A row gives its name, the fixture, the run, the expected screen, the exit code and the checks
  // on disk, which may be left out. After a delete the later entries move up and the pointer keeps
  // its number: with A.TXT gone from place 3, the count falls from 8 to 7 and place 3 shows B.TXT.
  // Deleting SUB at place 8 leaves no eighth entry, so the pointer goes to place 1. A fault such
  // as unlink:1:EACCES makes the first unlink call fail with that error.
  RunRows({
      {"a file: deleted, the table compacted, the pointer keeps its place",
       Tree(),
       {.keys = "  DYX", .cwd = "c/w", .drives = kDrives},
       To(3) + "D\n\r" + Ask("A.TXT", 'Y') + Header(7) + L(3, "B.TXT"),
       1,
       {{.path = "c/w/a.txt", .exists = false},
        {.path = "c/w/b.txt", .content = std::string(200, 'b')}}},
      {"declined: nothing deleted, no header",
       Tree(),
       {.keys = "  DNX", .cwd = "c/w", .drives = kDrives},
       To(3) + "D\n\r" + Ask("A.TXT", 'N') + E(3),
       1,
       {{.path = "c/w/a.txt", .content = std::string(100, 'a')}}},
      {"an empty directory is removed at once",
       Tree(),
       {.keys = "     DYX", .cwd = "c/w", .drives = kDrives},
       To(6) + "D\n\r" + Ask("EMPTY", 'Y') + Removing("C:\\W\\EMPTY") + Header(7) + L(6, "RO.TXT"),
       1,
       {{.path = "c/w/empty", .exists = false}}},
      {"a full directory: the question, then the whole tree with hidden, system and read-only "
       "files; the last entry deleted puts the pointer on the first",
       Tree(),
       {.keys = "       DYYX", .cwd = "c/w", .drives = kDrives},
       To(8) + "D\n\r" + Ask("SUB", 'Y') + Removing("C:\\W\\SUB") + HasFiles("SUB", 'Y') +
           Header(7) + E(1),
       1,
       kSubGone},
      {"a full directory, the question declined: all of it stays",
       Tree(),
       {.keys = "       DYNX", .cwd = "c/w", .drives = kDrives},
       To(8) + "D\n\r" + Ask("SUB", 'Y') + Removing("C:\\W\\SUB") + HasFiles("SUB", 'N') + E(8),
       1,
       {{.path = "c/w/sub/deep/x.txt", .content = "x"},
        {.path = "c/w/sub/all.bin", .content = "x"}}},
      {"\".\" and \"..\" are left alone without a word",
       Tree(),
       {.keys = " DYX", .cwd = "c/w", .drives = kDrives},
       To(2) + "D\n\r" + Ask("..", 'Y') + E(2),
       1},
      {"a read-only file: the second question, then it is gone",
       Tree(),
       {.keys = "      DYYX", .cwd = "c/w", .drives = kDrives},
       To(7) + "D\n\r" + Ask("RO.TXT", 'Y') + ReadOnly("RO.TXT", 'Y') + Header(7) + L(7, "SUB"),
       1,
       {{.path = "c/w/ro.txt", .exists = false}}},
      {"a read-only file, the second question declined: it stays",
       Tree(),
       {.keys = "      DYNX", .cwd = "c/w", .drives = kDrives},
       To(7) + "D\n\r" + Ask("RO.TXT", 'Y') + ReadOnly("RO.TXT", 'N') + E(7),
       1,
       {{.path = "c/w/ro.txt", .content = "ro", .mode = 0444u}}},
      {"a read-only file the disk still refuses once cleared: it stays in the table",
       Tree(),
       {.keys = "      DYYX", .cwd = "c/w", .drives = kDrives, .faults = "unlink:1:EACCES"},
       To(7) + "D\n\r" + Ask("RO.TXT", 'Y') + ReadOnly("RO.TXT", 'Y') + E(7),
       1,
       {{.path = "c/w/ro.txt", .content = "ro"}}},
      {"a read-only file that is hidden and a system file too: confirmed, it is gone",
       {{.path = "c/"},
        {.path = "c/a.txt", .content = "a"},
        {.path = "c/io.sys", .content = "io", .dos_attr = 0x07, .read_only = true}},
       {.keys = " DYYX", .cwd = "c", .drives = kDrives},
       StartOf("C:\\", 1000000, 250000, 2) + Line(1, "A.TXT", Rest(1)) + " " +
           Line(2, "IO.SYS", Rest(2, "RHS")) + "D\n\r" + Ask("IO.SYS", 'Y') +
           ReadOnly("IO.SYS", 'Y') + "\n\r\n\r" + StatusHeader("C:\\", 1000000, 250000, 1) +
           Line(1, "A.TXT", Rest(1)),
       1,
       {{.path = "c/io.sys", .exists = false}, {.path = "c/a.txt", .content = "a"}}},
      {"the only entry: an empty table and no current entry",
       {{.path = "c/"}, {.path = "c/only.txt", .content = "1"}},
       {.keys = "DYX", .cwd = "c", .drives = kDrives},
       StartOf("C:\\", 1000000, 250000, 1) + Line(1, "ONLY.TXT", Rest(1)) + "D\n\r" +
           Ask("ONLY.TXT", 'Y') + "\n\r\n\r" + StatusHeader("C:\\", 1000000, 250000, 0) +
           "\n\rNo files.",
       1,
       {{.path = "c/only.txt", .exists = false}}},
      {"at a drive's root the path has no doubled backslash",
       {{.path = "c/"}, {.path = "c/sub/"}, {.path = "c/sub/f.txt", .content = "f"}},
       {.keys = "DYYX", .cwd = "c", .drives = kDrives},
       StartOf("C:\\", 1000000, 250000, 1) + Line(1, "SUB", kDirRest) + "D\n\r" + Ask("SUB", 'Y') +
           Removing("C:\\SUB") + HasFiles("SUB", 'Y') + "\n\r\n\r" +
           StatusHeader("C:\\", 1000000, 250000, 0) + "\n\rNo files.",
       1,
       {{.path = "c/sub", .exists = false}}},
      {"a read-only drive: write protect, nothing deleted",
       Tree(),
       {.keys = "  DYX", .cwd = "c/w", .drives = kDrives + ":ro"},
       To(3) + "D\n\r" + Ask("A.TXT", 'Y') +
           Msg("Disk is write protected -- Remove protective tab and try again.") + E(3),
       1,
       {{.path = "c/w/a.txt", .content = std::string(100, 'a')}}},
      {"a read-only drive: a directory is not emptied",
       Tree(),
       {.keys = "       DYX", .cwd = "c/w", .drives = kDrives + ":ro"},
       To(8) + "D\n\r" + Ask("SUB", 'Y') + Removing("C:\\W\\SUB") +
           Msg("Disk is write protected -- Remove protective tab and try again.") + E(8),
       1,
       {{.path = "c/w/sub/deep/x.txt", .content = "x"}}},
  });
}

// In this mode one D works through a chosen group: first tagged or untagged, then whether to be
// prompted, then the entries in table order. The table is compacted once, after the last entry, so
// a single header follows however many went.
TEST(DeleteCommand, MultiFile) {
  // M changes the mode without moving the pointer, so the first entry is written a second time
  // with mode M. A plus tags the current entry, shows the new total and steps on, which is why
  // three of them from A.TXT show 100, 300 and 600 and end on place 6.
  const std::string mstart = To(1) + kMulti + E(1, 'M');
  // Tags A, B and C (the pointer ends on EMPTY).
  const std::string tag_abc = mstart + " " + E(2, 'M') + " " + E(3, 'M') + "+" + Tagged(100) +
                              E(4, 'M') + "+" + Tagged(300) + E(5, 'M') + "+" + Tagged(600) +
                              E(6, 'M');
  // In the untagged row five entries become two, as the dots stay. After the three tagged files
  // go, five entries are left and the pointer's place 6 no longer exists, so it returns to 1.
  // Tagging RO.TXT then shows 2, which proves the total had dropped from 600 to 0. In the last row
  // A.TXT goes from place 3 while the pointer is on place 6, so RO.TXT, formerly seventh, is shown
  // there.
  RunRows({
      {"untagged, not prompted: every entry tried, dots and directories too; the read-only "
       "question still comes",
       {{.path = "c/"},
        {.path = "c/w/"},
        {.path = "c/w/a.txt", .content = std::string(100, 'a')},
        {.path = "c/w/empty/"},
        {.path = "c/w/ro.txt", .content = "ro", .read_only = true}},
       {.keys = "MDUNYX", .cwd = "c/w", .drives = kDrives},
       StartOf("C:\\W", 1000000, 250000, 5) + E(1) + kMulti + E(1, 'M') + "D\n\r" + Select('U') +
           Prompted('N') + Deleting(".") + Deleting("..") + Deleting("A.TXT") + Deleting("EMPTY") +
           Removing("C:\\W\\EMPTY") + Deleting("RO.TXT") + ReadOnly("RO.TXT", 'Y') + Header(2) +
           E(1, 'M'),
       1,
       {{.path = "c/w/a.txt", .exists = false},
        {.path = "c/w/empty", .exists = false},
        {.path = "c/w/ro.txt", .exists = false}}},
      {"three tagged files of 100, 200 and 300 bytes, prompted: the tag total drops by 600",
       Tree(),
       {.keys = "M  +++DTYYYY   +X", .cwd = "c/w", .drives = kDrives},
       tag_abc + "D\n\r" + Select('T') + Prompted('Y') + Ask("A.TXT", 'Y') + Ask("B.TXT", 'Y') +
           Ask("C.TXT", 'Y') + Header(5) + E(1, 'M') + " " + L(2, "..", 'M') + " " +
           L(3, "EMPTY", 'M') + " " + L(4, "RO.TXT", 'M') + "+" + Tagged(2) + L(5, "SUB", 'M'),
       1,
       {{.path = "c/w/a.txt", .exists = false},
        {.path = "c/w/b.txt", .exists = false},
        {.path = "c/w/c.txt", .exists = false}}},
      {"declining every question: nothing deleted, no header",
       Tree(),
       {.keys = "M  +++DTYNNNX", .cwd = "c/w", .drives = kDrives},
       tag_abc + "D\n\r" + Select('T') + Prompted('Y') + Ask("A.TXT", 'N') + Ask("B.TXT", 'N') +
           Ask("C.TXT", 'N') + E(6, 'M'),
       1,
       {{.path = "c/w/a.txt", .content = std::string(100, 'a')}}},
      {"an answer other than Y or N to the prompt question deletes nothing",
       Tree(),
       {.keys = "M  +DTxX", .cwd = "c/w", .drives = kDrives},
       mstart + " " + E(2, 'M') + " " + E(3, 'M') + "+" + Tagged(100) + E(4, 'M') + "D\n\r" +
           Select('T') + Prompted('X') + E(4, 'M'),
       1,
       {{.path = "c/w/a.txt", .content = std::string(100, 'a')}}},
      {"a selection key neither T nor U deletes nothing",
       Tree(),
       {.keys = "MDxX", .cwd = "c/w", .drives = kDrives},
       mstart + "D\n\r" + Select('X') + E(1, 'M'),
       1},
      {"the second entry deleted with the pointer on the fifth: the fifth place holds the sixth",
       Tree(),
       {.keys = "M  +  DTNX", .cwd = "c/w", .drives = kDrives},
       mstart + " " + E(2, 'M') + " " + E(3, 'M') + "+" + Tagged(100) + E(4, 'M') + " " +
           E(5, 'M') + " " + E(6, 'M') + "D\n\r" + Select('T') + Prompted('N') + Deleting("A.TXT") +
           Header(7) + L(6, "RO.TXT", 'M'),
       1,
       {{.path = "c/w/a.txt", .exists = false}}},
  });
}

// The delete never reaches outside the directory it empties: links are deleted
// as links and what they point to stays as it was.
TEST(DeleteCommand, LinksAreDeletedAsLinks) {
  // The targets are relative to the link's own directory: from c/w/sub, two steps up and then
  // outside gives c/outside. One link leads to a directory and one to a read-only file, so both
  // following a directory and clearing a read-only bit through a link would show.
  const auto in_sub = [](const TempTree& t) {
    MakeSymlink(t, "../../outside", "c/w/sub/tolink");
    MakeSymlink(t, "../../outside/keep.txt", "c/w/sub/filelink");
    SetMtime(t, "c/w/sub", kDefaultTime);
  };
  // Content alone would miss a delete that cleared the target's read-only bit on the way, so the
  // modes and the DOS attribute are compared too.
  const std::vector<FileCheck> outside = {
      {.path = "c/outside/keep.txt", .content = "kept", .mode = 0444u, .dos_attrib = ""},
      {.path = "c/outside", .is_dir = true, .mode = 0755u}};
  // Adds the checks on C:\OUTSIDE to a row's own, so the three rows here cannot leave them out.
  // The list is taken by value, and the caller's copy, such as kSubGone, is not changed.
  auto with = [&](std::vector<FileCheck> more) {
    more.insert(more.end(), outside.begin(), outside.end());
    return more;
  };
  // C:\W with LNK, a link to C:\OUTSIDE, among its entries.
  const auto lnk = [](const TempTree& t) {
    // One step up from c/w is enough here, since the link lies in C:\W itself.
    MakeSymlink(t, "../outside", "c/w/lnk");
    SetMtime(t, "c/w", kDefaultTime);
  };
  // LNK sorts between EMPTY and RO.TXT, so it takes place 7 of nine and moves RO.TXT to 8. E knows
  // nothing of LNK and fits up to entry 6; from there the line is built by name. When LNK goes,
  // RO.TXT falls back to 7.
  std::string nine = StartOf("C:\\W", 1000000, 250000, 9) + E(1);
  for (int i = 2; i <= 6; ++i) nine += " " + E(i);
  nine += " " + L(7, "LNK");
  // FLINK.TXT, a link to the read-only C:\OUTSIDE\KEEP.TXT, shows the target's R.
  const auto flink = [](const TempTree& t) {
    MakeSymlink(t, "../outside/keep.txt", "c/w/flink.txt");
    SetMtime(t, "c/w", kDefaultTime);
  };
  // The size 4 is that of the target's text, "kept". The line is built with Line because kRests
  // has no FLINK.TXT.
  std::string with_flink = StartOf("C:\\W", 1000000, 250000, 9) + E(1);
  for (int i = 2; i <= 6; ++i) with_flink += " " + E(i);
  with_flink += " " + Line(7, "FLINK.TXT", Rest(4, "R.."));
  // These rows have one more member, the setup that makes the links in the tree. The two rows on
  // links as entries answer a single question: LNK brings no question about files although its
  // target holds one, and FLINK.TXT brings no read-only question although it shows R.
  RunRows({
      {"links inside a tree being emptied: removed, their targets untouched",
       Tree(),
       {.keys = "       DYYX", .cwd = "c/w", .drives = kDrives},
       To(8) + "D\n\r" + Ask("SUB", 'Y') + Removing("C:\\W\\SUB") + HasFiles("SUB", 'Y') +
           Header(7) + E(1),
       1,
       with(kSubGone),
       in_sub},
      {"the entry itself a link to a directory: removing it removes the link only",
       Tree(),
       {.keys = "      DYX", .cwd = "c/w", .drives = kDrives},
       nine + "D\n\r" + Ask("LNK", 'Y') + Removing("C:\\W\\LNK") + Header(8) + L(7, "RO.TXT"),
       1,
       with({{.path = "c/w/lnk", .exists = false}}),
       lnk},
      {"the entry a link to a read-only file: the link goes, the target keeps its bit",
       Tree(),
       {.keys = "      DYX", .cwd = "c/w", .drives = kDrives},
       with_flink + "D\n\r" + Ask("FLINK.TXT", 'Y') + Header(8) + L(7, "RO.TXT"),
       1,
       with({{.path = "c/w/flink.txt", .exists = false}}),
       flink},
  });
}

// A bind mount inside the directory being emptied shows C:\OUTSIDE there: the
// walk leaves it alone, so it and the directory holding it stay.
TEST(DeleteCommand, ABindMountInsideTheTreeStays) {
  // The private namespace is entered before anything is mounted, so the bind mount is not seen by
  // the rest of the system. It is not tried when a tmpfs cannot be mounted.
  if (!CanMountTmpfs() || !EnterPrivateMountNamespace())
    FW_NEEDS_MOUNTS("no private mount namespace here");
  // The extra empty directory is the mount point. It must exist before the mount call below.
  TempTree t(Tree({{.path = "c/w/sub/bound/"}}));
  const std::string bound = t.root() + "/c/w/sub/bound";
  ASSERT_EQ(::mount((t.root() + "/c/outside").c_str(), bound.c_str(), nullptr, MS_BIND, nullptr),
            0);
  const RunResult r = RunFileward(t, {.keys = "       DYYX", .cwd = "c/w", .drives = kDrives});
  // No header follows, because SUB is still there and the table is not compacted. This is an
  // EXPECT and not an ASSERT, so a wrong screen does not skip the unmounting at the end.
  EXPECT_TRUE(SameOutput(
      To(8) + "D\n\r" + Ask("SUB", 'Y') + Removing("C:\\W\\SUB") + HasFiles("SUB", 'Y') + E(8),
      r.out));
  // The two keep.txt paths are one file seen from two places. The last two checks show that the
  // walk passes over the mount and still deletes the rest, so SUB stays but is partly emptied.
  CheckFiles(t, {{.path = "c/outside/keep.txt", .content = "kept"},
                 {.path = "c/w/sub/bound/keep.txt", .content = "kept"},
                 {.path = "c/w/sub/deep", .exists = false},
                 {.path = "c/w/sub/ro.dat", .exists = false}});
  // Must come while the tree still exists: a mount point cannot be removed as a plain directory,
  // and what appears under it is the real C:\OUTSIDE.
  ASSERT_EQ(::umount(bound.c_str()), 0);
}

// After the copy, M goes back to single-file mode and B steps back to A.TXT, now shown with the #
// mark. D deletes it and B.TXT moves up to place 3, where the plus tags it. Had the 100 bytes
// stayed in the total, the last figure would be 300. The copy prompt is made from Select('T') by
// exchanging the Delete text for the Copy text, which keeps the echoed T and the line break.
TEST(DeleteCommand, AnEntryAlreadyCopiedLeavesTheTagTotal) {
  // A.TXT is tagged (100) and copied (marked A); deleting it lowers the total,
  // so tagging B.TXT shows 200.
  RunRows({
      {"tag, copy, delete, tag",
       Tree(),
       {.keys = "M  +CEMPTY\\\rTNMBDY+X", .cwd = "c/w", .drives = kDrives},
       To(1) + kMulti + E(1, 'M') + " " + E(2, 'M') + " " + E(3, 'M') + "+" + Tagged(100) +
           E(4, 'M') + "C\n\r\n\rCopy to what drive\\dir? EMPTY\\" +
           Select('T').replace(0, SelectionPrompt("Delete").size(), SelectionPrompt("Copy")) +
           "Copy with overwrite verification (Y/N)? N\n\rCopying A.TXT           -->   "
           "EMPTY\\A.TXT\n\r" +
           E(4, 'M') + "M MODE = SINGLE-FILE" + E(4) + "B" + E(3, 'S', '#') + "D\n\r" +
           Ask("A.TXT", 'Y') + Header(7) + L(3, "B.TXT") + "+" + Tagged(200) + L(4, "C.TXT"),
       1,
       {{.path = "c/w/empty/a.txt", .content = std::string(100, 'a')}}},
  });
}

// A critical error at the first deletion, a middle one and the last removal of
// a delete walk: the report comes, the table is not compacted, no file of the
// tree is held open, and nothing outside the tree is touched.
TEST(DeleteCommand, CriticalErrorsInTheWalkLeaveNothingOpen) {
  const std::string report = Msg("Diskette I/O error. Check disk and try again.");
  // The screen up to the start of the walk is the same for the three faults, since they strike
  // after the second question is answered.
  const std::string before =
      To(8) + "D\n\r" + Ask("SUB", 'Y') + Removing("C:\\W\\SUB") + HasFiles("SUB", 'Y');
  // SUB holds five files counting x.txt in DEEP, so the first and third unlink are the start and
  // the middle. A change to the files or directories under SUB in the fixture shifts these counts.
  for (const char* faults : {"unlink:1:EIO", "unlink:3:EIO", "rmdir:4:EIO"}) {
    SCOPED_TRACE(faults);
    // A new tree for each fault, as the run before has deleted part of its own.
    TempTree t(Tree());
    // The keys have no closing X, so the program is still running, waiting for a key, when its
    // descriptors are looked at. The last argument is the text that shows it has got that far.
    const ProbedRun run = RunAndProbeDescriptors(
        t, {.keys = "       DYY", .cwd = "c/w", .drives = kDrives, .faults = faults},
        report + E(8));
    // If that text never came, the list of open files would say nothing, so the case stops here.
    ASSERT_TRUE(run.reached) << Visible(run.result.out);
    EXPECT_TRUE(SameOutput(before + report + E(8), run.result.out));
    // The message after << is evaluated only on failure, when the list has at least one element,
    // so front() is valid there.
    EXPECT_TRUE(run.open_in_tree.empty()) << run.open_in_tree.front();
    // SUB itself must remain in each case, even with the fault on the last removal, when its
    // contents are already gone. What is left inside differs from fault to fault and is not
    // checked.
    CheckFiles(t, {{.path = "c/w/sub", .is_dir = true},
                   {.path = "c/w/a.txt", .content = std::string(100, 'a')},
                   {.path = "c/outside/keep.txt", .content = "kept"}});
  }
}

// D with FILEWARD_TRASH=on: the same screens, and what went lies in the home
// trash (XDG_DATA_HOME in the tree) with an info file naming where it was.
// Where no trash can be made the user is asked once whether to delete for good.
TEST(DeleteCommand, ToTheTrash) {
  // The clock is fixed so that the deletion date in the info file can be compared as exact text.
  // {root} stands for the tree's own directory, which keeps the trash inside it.
  const std::vector<std::string> on = {"FILEWARD_TRASH=on", "XDG_DATA_HOME={root}/xdg",
                                       "FILEWARD_CLOCK=2024-03-05 06:07:08"};
  const std::string wp = Msg("Disk is write protected -- Remove protective tab and try again.");
  const auto for_good = [](const std::string& name, char answer) {
    return "\n\r" + name + " cannot go to the trash. Delete for good (Y/N)? " + answer;
  };
  // A Row has no place for the info files, so it is wrapped here with the names to look for. The
  // empty default lets rows where nothing reaches the trash leave the list out.
  struct TrashRow {
    Row row;
    std::vector<std::string> trashed{};  // host names under c/w that are in the trash now
  };
  // In the read-only drive rows the extra question comes after the ordinary one; N keeps the file
  // and Y leads to the write protect message. In the MULTI-FILE row the keys after U are N for no
  // prompting, N to deleting for good, and Y for RO.TXT. The second N covers the rest of the
  // command: EMPTY and RO.TXT are not asked about again and stay, even though the read-only
  // question was answered Y.
  const std::vector<TrashRow> rows = {
      {{"a file goes to the trash",
        Tree(),
        {.keys = "  DYX", .cwd = "c/w", .drives = kDrives, .env = on},
        To(3) + "D\n\r" + Ask("A.TXT", 'Y') + Header(7) + L(3, "B.TXT"),
        1,
        {{.path = "c/w/a.txt", .exists = false},
         {.path = "xdg/Trash/files/a.txt", .content = std::string(100, 'a')}}},
       {"a.txt"}},
      {{"FILEWARD_PROFILE=host turns the trash on",
        Tree(),
        {.keys = "  DYX",
         .cwd = "c/w",
         .drives = kDrives,
         .env = {"FILEWARD_PROFILE=host", "XDG_DATA_HOME={root}/xdg",
                 "FILEWARD_CLOCK=2024-03-05 06:07:08"}},
        To(3) + "D\n\r" + Ask("A.TXT", 'Y') + Header(7) + L(3, "B.TXT"),
        1,
        {{.path = "c/w/a.txt", .exists = false},
         {.path = "xdg/Trash/files/a.txt", .content = std::string(100, 'a')}}},
       {"a.txt"}},
      {{"a full directory: the question, then the whole tree goes, dot files too",
        Tree(),
        {.keys = "       DYYX", .cwd = "c/w", .drives = kDrives, .env = on},
        To(8) + "D\n\r" + Ask("SUB", 'Y') + Removing("C:\\W\\SUB") + HasFiles("SUB", 'Y') +
            Header(7) + E(1),
        1,
        {{.path = "c/w/sub", .exists = false},
         {.path = "xdg/Trash/files/sub/deep/x.txt", .content = "x"},
         {.path = "xdg/Trash/files/sub/.dotfile", .content = "d"},
         {.path = "xdg/Trash/files/sub/all.bin", .dos_attrib = "0x7", .owner_write = false}}},
       {"sub"}},
      {{"a full directory, the question declined: nothing goes",
        Tree(),
        {.keys = "       DYNX", .cwd = "c/w", .drives = kDrives, .env = on},
        To(8) + "D\n\r" + Ask("SUB", 'Y') + Removing("C:\\W\\SUB") + HasFiles("SUB", 'N') + E(8),
        1,
        {{.path = "c/w/sub/deep/x.txt", .content = "x"},
         {.path = "xdg/Trash/files/sub", .exists = false}}}},
      {{"an empty directory goes at once",
        Tree(),
        {.keys = "     DYX", .cwd = "c/w", .drives = kDrives, .env = on},
        To(6) + "D\n\r" + Ask("EMPTY", 'Y') + Removing("C:\\W\\EMPTY") + Header(7) + L(6, "RO.TXT"),
        1,
        {{.path = "c/w/empty", .exists = false},
         {.path = "xdg/Trash/files/empty", .is_dir = true}}},
       {"empty"}},
      {{"a read-only file: the second question, then it goes as it is",
        Tree(),
        {.keys = "      DYYX", .cwd = "c/w", .drives = kDrives, .env = on},
        To(7) + "D\n\r" + Ask("RO.TXT", 'Y') + ReadOnly("RO.TXT", 'Y') + Header(7) + L(7, "SUB"),
        1,
        {{.path = "c/w/ro.txt", .exists = false},
         {.path = "xdg/Trash/files/ro.txt", .content = "ro", .owner_write = false}}},
       {"ro.txt"}},
      {{"a read-only file, the second question declined: it stays",
        Tree(),
        {.keys = "      DYNX", .cwd = "c/w", .drives = kDrives, .env = on},
        To(7) + "D\n\r" + Ask("RO.TXT", 'Y') + ReadOnly("RO.TXT", 'N') + E(7),
        1,
        {{.path = "c/w/ro.txt", .content = "ro"}, {.path = "xdg/Trash", .exists = false}}}},
      {{"a move the disk refuses: the file stays without a word, no info file is left",
        Tree(),
        {.keys = "  DYX", .cwd = "c/w", .drives = kDrives, .faults = "rename:1:EACCES", .env = on},
        To(3) + "D\n\r" + Ask("A.TXT", 'Y') + E(3),
        1,
        {{.path = "c/w/a.txt", .content = std::string(100, 'a')},
         {.path = "xdg/Trash/info/a.txt.trashinfo", .exists = false}}}},
      {{"a read-only drive has no trash: asked, declined, kept",
        Tree(),
        {.keys = "  DYNX", .cwd = "c/w", .drives = kDrives + ":ro", .env = on},
        To(3) + "D\n\r" + Ask("A.TXT", 'Y') + for_good("A.TXT", 'N') + E(3),
        1,
        {{.path = "c/w/a.txt", .content = std::string(100, 'a')},
         {.path = "xdg/Trash", .exists = false}}}},
      {{"a read-only drive, for good: write protect as without the trash",
        Tree(),
        {.keys = "  DYYX", .cwd = "c/w", .drives = kDrives + ":ro", .env = on},
        To(3) + "D\n\r" + Ask("A.TXT", 'Y') + for_good("A.TXT", 'Y') + wp + E(3),
        1,
        {{.path = "c/w/a.txt", .content = std::string(100, 'a')}}}},
      {{"MULTI-FILE on a read-only drive: asked once for the whole command; the read-only "
        "question still comes",
        {{.path = "c/"},
         {.path = "c/w/"},
         {.path = "c/w/a.txt", .content = std::string(100, 'a')},
         {.path = "c/w/empty/"},
         {.path = "c/w/ro.txt", .content = "ro", .read_only = true}},
        {.keys = "MDUNNYX", .cwd = "c/w", .drives = kDrives + ":ro", .env = on},
        StartOf("C:\\W", 1000000, 250000, 5) + E(1) + kMulti + E(1, 'M') + "D\n\r" + Select('U') +
            Prompted('N') + Deleting(".") + Deleting("..") + Deleting("A.TXT") +
            for_good("A.TXT", 'N') + Deleting("EMPTY") + Removing("C:\\W\\EMPTY") +
            Deleting("RO.TXT") + ReadOnly("RO.TXT", 'Y') + E(1, 'M'),
        1,
        {{.path = "c/w/a.txt", .content = std::string(100, 'a')},
         {.path = "c/w/empty", .is_dir = true},
         {.path = "c/w/ro.txt", .content = "ro"}}}},
      {{"the setting off: deleted for good, no trash made",
        Tree(),
        {.keys = "  DYX", .cwd = "c/w", .drives = kDrives, .env = {"XDG_DATA_HOME={root}/xdg"}},
        To(3) + "D\n\r" + Ask("A.TXT", 'Y') + Header(7) + L(3, "B.TXT"),
        1,
        {{.path = "c/w/a.txt", .exists = false}, {.path = "xdg", .exists = false}}}},
      {{"a value other than on is refused at start-up",
        Tree(),
        {.keys = "X", .cwd = "c/w", .drives = kDrives, .env = {"FILEWARD_TRASH=yes"}},
        "",
        3}},
  };
  for (const TrashRow& r : rows) {
    SCOPED_TRACE(r.row.name);
    TempTree tree(r.row.fixture);
    const RunResult run = RunFileward(tree, r.row.run);
    EXPECT_TRUE(SameOutput(r.row.expected, run.out)) << "stderr: " << run.err;
    EXPECT_EQ(run.exit_code, r.row.exit_code);
    CheckFiles(tree, r.row.files);
    // Path is the full host path with the name in lower case as on disk, not the C:\W form of the
    // screens. The whole file is compared, so field order and the final line break count too.
    for (const std::string& name : r.trashed) {
      EXPECT_EQ(HostFile(tree, "xdg/Trash/info/" + name + ".trashinfo"),
                "[Trash Info]\nPath=" + tree.root() + "/c/w/" + name +
                    "\nDeletionDate=2024-03-05T06:07:08\n");
    }
    // Exit code 3 belongs to the row with the refused setting, where the screen is empty and the
    // reason goes to stderr. In the other rows stderr is printed with a failed screen comparison
    // but not checked.
    if (r.row.exit_code == 3) {
      EXPECT_EQ(run.err,
                "fileward: FILEWARD_TRASH: 'yes' is not on or off (leave it unset for off)\n");
    }
  }
}

// D with the trash on where the disk is full and stays full: the trash
// cannot take the entry's info file, so there is no trash; D asks once to
// delete for good, and N keeps the file. Once through the seam (every write
// from the first on fails), once on a real tmpfs filled to its last byte and
// inode (the home trash and the disk's own top-directory trash both on it).
TEST(DeleteCommand, ToTheTrashOnAFullDisk) {
  const std::string question = "A.TXT cannot go to the trash. Delete for good (Y/N)? ";
  {
    // A.TXT is third after the two dots, so two spaces reach it.
    TempTree tree({{.path = "c/w/a.txt", .content = "mine"}, {.path = "xdg/"}});
    const RunResult r =
        RunFileward(tree, {.keys = "  DYNX",
                           .cwd = "c/w",
                           .drives = "C={root}/c",
                           .faults = "write:1+:ENOSPC",
                           .env = {"FILEWARD_TRASH=on", "XDG_DATA_HOME={root}/xdg"}});
    EXPECT_NE(r.out.find(question + "N"), std::string::npos) << Visible(r.out);
    EXPECT_EQ(HostFile(tree, "c/w/a.txt"), "mine");
    // The question alone would not show that a half-made move was undone, so the trash must hold
    // no a.txt while the original keeps its content.
    EXPECT_TRUE(HostLstat(tree, "xdg/Trash/files/a.txt") == std::nullopt);
  }
  for (const char* answer : {"N", "Y"}) {
    SCOPED_TRACE(answer);
    // Only the parent directory is made here; the file is written by fill, because it has to lie
    // on the small disk.
    TempTree tree({{.path = "c/"}});
    // The disk is C:\W; the home trash is on it too.
    const auto fill = [](const std::string& disk) {
      // The order matters: a.txt and the trash's parent directory need a free block and free
      // inodes, so they are made before the disk is filled.
      std::FILE* f = std::fopen((disk + "/a.txt").c_str(), "w");
      std::fputs("mine", f);
      std::fclose(f);
      ::mkdir((disk + "/xdg").c_str(), 0755);
      // The last bytes, then the last inodes.
      f = std::fopen((disk + "/fill").c_str(), "w");
      const std::string block(4096, 'x');
      // The flush in each round pushes the block out of the stdio buffer, so a full disk is
      // noticed in that round; fwrite alone could still report success. With 64k there is room for
      // at most sixteen such blocks.
      while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
      }
      std::fclose(f);
      // The inodes are used up under xdg and not beside a.txt, so the listing of C:\W gets no
      // further names and A.TXT stays at place 3.
      UseUpInodes(disk + "/xdg");
    };
    // XDG_DATA_HOME points into C:\W, so the home trash has no more room than the disk that holds
    // the file.
    const auto result =
        RunOnSmallDisk(tree, "c/w", "size=64k,nr_inodes=16", fill,
                       {.keys = std::string("  DY") + answer + "X",
                        .cwd = "c/w",
                        .drives = "C={root}/c",
                        .env = {"FILEWARD_TRASH=on", "XDG_DATA_HOME={root}/c/w/xdg"}});
    if (!result) FW_NEEDS_MOUNTS("cannot mount a tmpfs here");
    EXPECT_NE(result->run.out.find(question + answer), std::string::npos)
        << Visible(result->run.out);
    // The entries of the disk after the run: a.txt is gone only for good.
    EXPECT_EQ(result->entries.count("a.txt"), answer == std::string("N") ? 1u : 0u);
  }
}

}  // namespace
}  // namespace fw_test
