// Transcripts of the C command: the keys typed, everything written, and the files
// on disk afterwards.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <string>

#include "harness/file_checks.h"
#include "harness/mount_namespace.h"
#include "harness/screens.h"
#include "harness/transcript_rows.h"

namespace fw_test {
namespace {

// Eleven bytes long: the size in REPORT.TXT's entry line and the tag totals 11 and 20011 depend on
// it.
const std::string kReport = "report text";
// The length is repeated in kEntries and in the tag totals, so all of them change together.
const std::string kBig(20000, 'b');

// C:\W holds ., .., BIG.TXT (20,000 bytes), REPORT.TXT, SUB and ZERO.TXT; B: and
// A: are drives of their own.
Fixture Tree(Fixture more = {}) {
  // The files named in c/w must agree with kEntries. The rows add their extra files only on drive
  // B, which leaves the listing of C:\W as it is.
  Fixture f = {{.path = "c/"},
               {.path = "a/"},
               {.path = "c/w/"},
               {.path = "c/w/big.txt", .content = kBig},
               {.path = "c/w/report.txt", .content = kReport},
               {.path = "c/w/sub/"},
               {.path = "c/w/zero.txt"},
               {.path = "b/"},
               {.path = "a/sub/"}};
  f.insert(f.end(), more.begin(), more.end());
  return f;
}
// Fixed sizes and free space keep the header figures independent of the host's disk. They do not
// limit what can be written: a destination that is really full still fails. A mapping appended for
// a letter already here takes its place, as the read-only row does with B.
const std::string kDrives =
    "C={root}/c:size=1000000:free=250000,B={root}/b:size=720000:free=360000,"
    "A={root}/a:size=360000:free=100000";

struct Entry {
  const char* name;
  std::string rest;
};
// In the order the program lists C:\W: by name, with directories among the files. The position is
// the entry number on the screen, so a change to Tree() that adds, removes or resizes an entry
// there has to be made here too.
const Entry kEntries[] = {{".", kDirRest},          {"..", kDirRest},  {"BIG.TXT", Rest(20000)},
                          {"REPORT.TXT", Rest(11)}, {"SUB", kDirRest}, {"ZERO.TXT", Rest(0)}};

// The entry line of entry n (1-based) of C:\W.
std::string E(int n, char mode = 'S', char mark = ' ') {
  // n runs from 1 to 6 while the array starts at 0; nothing checks the range.
  return Line(n, kEntries[n - 1].name, kEntries[n - 1].rest, mode, mark);
}
// The 6 counts ".", ".." and SUB as well as the three files.
const std::string kStart = StartOf("C:\\W", 1000000, 250000, 6);
// Start-up, then a space for each entry up to entry n.
std::string To(int n) {
  // To(4) is the start-up screen with entry 1, then a space and an entry line for each of 2, 3 and
  // 4. That is the output of three space keys, so the keys of a row begin with n - 1 spaces.
  std::string s = kStart + E(1);
  for (int i = 2; i <= n; ++i) s += " " + E(i);
  return s;
}
const std::string kMulti = "M MODE = MULTI-FILE";
// The answer is the echo, which is in upper case: a typed x is expected as X.
std::string Select(char answer) { return SelectionPrompt("Copy") + answer + "\n\r"; }
// Start-up, M, then + on each listed entry (the pointer steps on after each).
std::string Ask(bool single, const std::string& typed) {
  // In SINGLE-FILE mode the text may end in a new file name, which the prompt offers; in
  // MULTI-FILE mode it names a directory. That is why B:\SUB is a file in one mode and a directory
  // in the other. The typed text is given as the screen echoes it, in upper case.
  return std::string("C\n\r\n\rCopy to what drive\\dir") + (single ? "\\filename" : "") + "? " +
         typed;
}
std::string Copying(const std::string& name, const std::string& dest) {
  std::string n = name;
  // The name is padded to 13 places, so even a full 12-character one such as REPORT~1.PDF keeps a
  // blank before the arrow.
  n.resize(13, ' ');
  return "\n\rCopying " + n + "   -->   " + dest;
}
// Asked once for a MULTI-FILE run. After Y each existing destination brings the Exists question;
// after N it is overwritten without one.
std::string Verify(char answer) {
  return std::string("Copy with overwrite verification (Y/N)? ") + answer;
}
// After N nothing more is said about that file. Y only allows the create, which can still fail, as
// it does for a directory or a read-only file of that name.
std::string Exists(const std::string& dest, char answer) {
  return "\n\r" + dest + " already exists. Copy over it (Y/N)? " + answer + "\n\r";
}
const std::string kHeader = StatusHeader("C:\\W", 1000000, 250000, 6);
// The running size of the tagged files in seven places: 20000 after BIG.TXT, 20011 after
// REPORT.TXT, and still 20011 after the empty ZERO.TXT.
std::string Tagged(long total) {
  char buf[48];
  std::snprintf(buf, sizeof buf, " (Tag file=%7ld)", total);
  return buf;
}

// The permission bits of a file the program creates: the normal attribute.
unsigned NewFileMode() {
  // The mask can be read only by setting another, so a passing value is set here and the old one
  // put back at once. With a mask of 022 the result is 0644.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666u & ~static_cast<unsigned>(mask);
}

// A destination text of the full 60 characters.
constexpr char kLongDest[] = "B:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GG\\";
static_assert(sizeof kLongDest - 1 == 60);

TEST(CopyCommand, SingleFile) {
  // The first row makes the source executable beforehand. The copy must still get the permissions
  // of any new file and the time of the run, while the source keeps 0755 and its old date.
  RunRows({
      {"the copy is a new file: the source's exec bit and date are not carried",
       Tree(),
       {.keys = "   CB:\\\rX", .cwd = "c/w", .drives = kDrives},
       To(4) + Ask(true, "B:\\") + Copying("REPORT.TXT", "B:\\REPORT.TXT") + E(4),
       1,
       {{.path = "b/report.txt", .content = kReport, .mode = NewFileMode(), .written_now = true},
        {.path = "c/w/report.txt", .mode = 0755u, .mtime = "1990-06-15 10:07:00"}},
       [](const TempTree& t) { SetMode(t, "c/w/report.txt", 0755); }},
      {"under the fixed clock of test builds the copy gets the clock's time",
       Tree(),
       {.keys = "   CB:\\\rX",
        .cwd = "c/w",
        .drives = kDrives,
        .env = {"FILEWARD_CLOCK=2001-02-03 14:05:06"}},
       To(4) + Ask(true, "B:\\") + Copying("REPORT.TXT", "B:\\REPORT.TXT") + E(4),
       1,
       {{.path = "b/report.txt", .content = kReport, .mtime = "2001-02-03 14:05:06"}}},
      {"A: copies to the root of A, not to A's current directory",
       Tree(),
       {.args = {"C:\\W"}, .keys = "   CA:\rX", .cwd = "a/sub", .drives = kDrives},
       To(4) + Ask(true, "A:") + Copying("REPORT.TXT", "A:\\REPORT.TXT") + E(4),
       1,
       {{.path = "a/report.txt", .content = kReport, .mode = NewFileMode(), .written_now = true},
        {.path = "a/sub/report.txt", .exists = false}}},
      {"a new name typed: its host name follows the name-case setting",
       Tree(),
       {.keys = "   CB:\\NEW.TXT\rX",
        .cwd = "c/w",
        .drives = kDrives,
        .env = {"FILEWARD_CASE=upper"}},
       To(4) + Ask(true, "B:\\NEW.TXT") + Copying("REPORT.TXT", "B:\\NEW.TXT") + E(4),
       1,
       {{.path = "b/NEW.TXT", .content = kReport}, {.path = "b/new.txt", .exists = false}}},
      {"B:\\SUB without a final backslash names the file SUB in B's root",
       Tree(),
       {.keys = "   CB:\\SUB\rX", .cwd = "c/w", .drives = kDrives},
       To(4) + Ask(true, "B:\\SUB") + Copying("REPORT.TXT", "B:\\SUB") + E(4),
       1,
       {{.path = "b/sub", .content = kReport, .is_dir = false}}},
      {"B:\\SUB an existing directory: the question, then the create fails",
       Tree({{.path = "b/sub/"}}),
       {.keys = "   CB:\\SUB\rYX", .cwd = "c/w", .drives = kDrives},
       To(4) + Ask(true, "B:\\SUB") + Exists("B:\\SUB", 'Y') +
           Msg("Cannot create destination file.") + E(4),
       1,
       {{.path = "b/sub", .is_dir = true}, {.path = "c/w/report.txt", .content = kReport}}},
      {"an existing file, declined: nothing is written",
       Tree({{.path = "b/report.txt", .content = "old"}}),
       {.keys = "   CB:\\\rnX", .cwd = "c/w", .drives = kDrives},
       To(4) + Ask(true, "B:\\") + Exists("B:\\REPORT.TXT", 'N') + E(4),
       1,
       {{.path = "b/report.txt", .content = "old"}}},
      {"an existing file, confirmed: overwritten",
       Tree({{.path = "b/report.txt", .content = "older and longer"}}),
       {.keys = "   CB:\\\ryX", .cwd = "c/w", .drives = kDrives},
       To(4) + Ask(true, "B:\\") + Exists("B:\\REPORT.TXT", 'Y') +
           Copying("REPORT.TXT", "B:\\REPORT.TXT") + E(4),
       1,
       {{.path = "b/report.txt", .content = kReport}}},
      {"the current directory with a backslash: over itself, then the header",
       Tree(),
       {.keys = "   CC:\\W\\\rX", .cwd = "c/w", .drives = kDrives},
       To(4) + Ask(true, "C:\\W\\") + Msg("Cannot copy file over itself.") + kHeader + E(4),
       1,
       {{.path = "c/w/report.txt", .content = kReport}}},
      {"a 0-byte source gives an empty copy",
       Tree(),
       {.keys = "     CB:\\\rX", .cwd = "c/w", .drives = kDrives},
       To(6) + Ask(true, "B:\\") + Copying("ZERO.TXT", "B:\\ZERO.TXT") + E(6),
       1,
       {{.path = "b/zero.txt", .content = ""}}},
      {"a source of exactly 20,000 bytes, to the current drive: the header follows",
       Tree(),
       {.keys = "  CC:\\W\\SUB\\\rX", .cwd = "c/w", .drives = kDrives},
       To(3) + Ask(true, "C:\\W\\SUB\\") + Copying("BIG.TXT", "C:\\W\\SUB\\BIG.TXT") + kHeader +
           E(3),
       1,
       {{.path = "c/w/sub/big.txt", .content = kBig}}},
      {"no drive letter: relative to the current directory, no header",
       Tree(),
       {.keys = "   CSUB\\\rX", .cwd = "c/w", .drives = kDrives},
       To(4) + Ask(true, "SUB\\") + Copying("REPORT.TXT", "SUB\\REPORT.TXT") + E(4),
       1,
       {{.path = "c/w/sub/report.txt", .content = kReport}}},
      {"60 characters are typed, the 61st refused; the path with the name is held whole",
       Tree({{.path = "b/aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/gg/"}}),
       {.keys = "   CB:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GG\\X\rX",
        .cwd = "c/w",
        .drives = kDrives},
       To(4) + Ask(true, std::string(kLongDest)) +
           Copying("REPORT.TXT", std::string(kLongDest) + "REPORT.TXT") + E(4),
       1,
       {{.path = "b/aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/gg/report.txt",
         .content = kReport},
        {.path = "b/aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/gg/x", .exists = false}}},
      {"ESC: nothing more is printed",
       Tree(),
       {.keys = "   CB:\x1bX", .cwd = "c/w", .drives = kDrives},
       To(4) + Ask(true, "B:") + E(4),
       1,
       {{.path = "b/report.txt", .exists = false}}},
      {"a source that cannot be opened: the disk-change re-read",
       Tree(),
       {.keys = "   CB:\\\rX", .cwd = "c/w", .drives = kDrives, .faults = "open:1:ENOENT"},
       To(4) + Ask(true, "B:\\") + Msg("You have changed diskettes.. Re-reading directory..") +
           kReadingDirectory + kHeader + E(1),
       1,
       {{.path = "b/report.txt", .exists = false}}},
      {"a directory that does not exist: the create fails",
       Tree(),
       {.keys = "   CB:\\NONE\\\rX", .cwd = "c/w", .drives = kDrives},
       To(4) + Ask(true, "B:\\NONE\\") + Msg("Cannot create destination file.") + E(4),
       1,
       {}},
  });
}

// Ten destinations that all lead to the source itself. Comparing path texts would not be enough:
// A:\HARD.TXT has nothing in common with C:\W\REPORT.TXT in its spelling and is still the same
// host file. Each one must be refused straight away, without the question whether to copy over an
// existing file.
TEST(CopyCommand, CopyNeverOverwritesItsSource) {
  // Other names of C:\W\REPORT.TXT on drive A: a symbolic link, a hard link, and
  // a hard link under a long host name (seen as its 8.3 alias); D: is C:\W again.
  const auto links = [](const TempTree& t) {
    // The target of a symbolic link is read from the directory the link lies in, here a/, hence
    // the leading "../". The hard links below name both paths from the root of the tree.
    MakeSymlink(t, "../c/w/report.txt", "a/link.txt");
    MakeHardLink(t, "c/w/report.txt", "a/hard.txt");
    MakeHardLink(t, "c/w/report.txt", "a/my long report.text");
  };
  const std::string drives = kDrives + ",D={root}/c/w";
  std::vector<Row> rows;
  for (const char* typed :
       {"REPORT.TXT", ".\\REPORT.TXT", "..\\W\\REPORT.TXT", "C:REPORT.TXT", "SUB\\..\\REPORT.TXT",
        "A:\\LINK.TXT", "A:\\HARD.TXT", "A:\\MYLONG~1.TEX", "D:\\", "D:REPORT.TXT"}) {
    std::string expected = To(4) + Ask(true, typed) + Msg("Cannot copy file over itself.");
    // Of these texts only C:REPORT.TXT names the current drive by its letter, so it alone is
    // followed by the header; REPORT.TXT without a letter is not.
    if (typed[0] == 'C') expected += kHeader;
    // The link is checked in every row as well: replacing it with an ordinary file would leave the
    // source's content intact and go unnoticed otherwise.
    rows.push_back(
        {typed,
         Tree(),
         {.args = {"C:\\W"},
          .keys = std::string("   C") + typed + "\rX",
          .cwd = "c/w",
          .drives = drives},
         expected + E(4),
         1,
         {{.path = "c/w/report.txt", .content = kReport}, {.path = "a/link.txt", .is_link = true}},
         links});
  }
  RunRows(rows);
}

// C:\K holds host files with long names and one with mixed case; the copy keeps
// their host names wherever their DOS names stay, and the screen shows the
// same DOS names as ever.
TEST(CopyCommand, ACopyKeepsTheHostName) {
  // Makefile fits a DOS name and differs from it only in case. The other two are too long and
  // appear under the aliases REPORT~1.PDF and STDC-P~1.H, so for them the screen and the host show
  // different names.
  const Fixture tree = {{.path = "a/"},
                        {.path = "b/"},
                        {.path = "c/"},
                        {.path = "c/k/"},
                        {.path = "c/k/Makefile", .content = "all:"},
                        {.path = "c/k/report-2024-final.pdf", .content = "pdf"},
                        {.path = "c/k/stdc-predef.h", .content = "predef"}};
  const std::string start = StartOf("C:\\K", 1000000, 250000, 5) + Line(1, ".", kDirRest);
  // The sizes are the lengths of the contents above: "all:" is 4, "pdf" 3 and "predef" 6. The
  // first two are not used, since "." and ".." take the text for directories.
  const auto line = [](int n, char mode = 'S') {
    const char* names[] = {".", "..", "MAKEFILE", "REPORT~1.PDF", "STDC-P~1.H"};
    const int sizes[] = {0, 0, 4, 3, 6};
    return Line(n, names[n - 1], n <= 2 ? kDirRest : Rest(sizes[n - 1]), mode);
  };
  const std::string to5 = start + " " + line(2) + " " + line(3) + " " + line(4) + " " + line(5);
  // The host name is carried over when the copy's DOS name equals the source's, whether it was
  // appended by the program or typed in full. Only a different name, such as PREDEF.H, follows
  // what was typed. The first row sets upper case on purpose: if the setting applied to carried
  // names, MAKEFILE would appear in place of Makefile.
  RunRows({
      {"the untagged files into a directory, names of any case kept whatever the setting",
       tree,
       {.keys = "MCB:\rUNX", .cwd = "c/k", .drives = kDrives, .env = {"FILEWARD_CASE=upper"}},
       start + kMulti + line(1, 'M') + Ask(false, "B:") + Select('U') + Verify('N') +
           Copying("MAKEFILE", "B:\\MAKEFILE") + Copying("REPORT~1.PDF", "B:\\REPORT~1.PDF") +
           Copying("STDC-P~1.H", "B:\\STDC-P~1.H") + "\n\r" + line(1, 'M'),
       1,
       {{.path = "b/Makefile", .content = "all:"},
        {.path = "b/report-2024-final.pdf", .content = "pdf"},
        {.path = "b/stdc-predef.h", .content = "predef"},
        {.path = "b/MAKEFILE", .exists = false},
        {.path = "b/report~1.pdf", .exists = false},
        {.path = "b/stdc-p~1.h", .exists = false}}},
      {"one file under its own DOS name typed",
       tree,
       {.keys = "    CB:\\STDC-P~1.H\rX", .cwd = "c/k", .drives = kDrives},
       to5 + Ask(true, "B:\\STDC-P~1.H") + Copying("STDC-P~1.H", "B:\\STDC-P~1.H") + line(5),
       1,
       {{.path = "b/stdc-predef.h", .content = "predef"},
        {.path = "b/stdc-p~1.h", .exists = false}}},
      {"one file under another name typed: that name",
       tree,
       {.keys = "    CB:\\PREDEF.H\rX", .cwd = "c/k", .drives = kDrives},
       to5 + Ask(true, "B:\\PREDEF.H") + Copying("STDC-P~1.H", "B:\\PREDEF.H") + line(5),
       1,
       {{.path = "b/predef.h", .content = "predef"}, {.path = "b/stdc-predef.h", .exists = false}}},
  });
}

// Start-up and M: MULTI-FILE mode at entry 1.
const std::string kMStart = kStart + E(1) + kMulti + E(1, 'M');
// Tags REPORT.TXT: keys "M   +", the pointer ends on SUB.
const std::string kTagReportKeys = "M   +";
// Three spaces lead to entry 4, REPORT.TXT. The + then adds its 11 bytes and moves the pointer to
// entry 5 by itself, so no space stands before that last entry line.
const std::string kTagReport =
    kMStart + " " + E(2, 'M') + " " + E(3, 'M') + " " + E(4, 'M') + "+" + Tagged(11) + E(5, 'M');

// The questions come in a fixed order: destination, selection, verification. A run can end at each
// stage, and the expected screens stop accordingly: the current directory is refused before the
// selection prompt, and a key other than T or U ends the command before the verification question.
TEST(CopyCommand, MultiFile) {
  // The screen for the keys "M  ++ +": two spaces reach BIG.TXT, two + tag it and REPORT.TXT
  // (20000 + 11 = 20011), a space passes over SUB, and the last + tags ZERO.TXT and wraps the
  // pointer from entry 6 to 1.
  const std::string tag_three = kMStart + " " + E(2, 'M') + " " + E(3, 'M') + "+" + Tagged(20000) +
                                E(4, 'M') + "+" + Tagged(20011) + E(5, 'M') + " " + E(6, 'M') +
                                "+" + Tagged(20011) + E(1, 'M');
  // The copy prints no sign of the marks it leaves, so some rows press A afterwards, which shows
  // each marked entry with "Retagging!!". The row with D: shows that a file passed over as its own
  // copy is marked too. After a re-read of the directory the marks are gone, and A shows only the
  // entry at the pointer.
  RunRows({
      {"B:\\SUB names the directory SUB",
       Tree({{.path = "b/sub/"}}),
       {.keys = kTagReportKeys + "CB:\\SUB\rTnX", .cwd = "c/w", .drives = kDrives},
       kTagReport + Ask(false, "B:\\SUB") + Select('T') + Verify('N') +
           Copying("REPORT.TXT", "B:\\SUB\\REPORT.TXT") + "\n\r" + E(5, 'M'),
       1,
       {{.path = "b/sub/report.txt", .content = kReport}}},
      {"B:\\SUB\\ is the same directory",
       Tree({{.path = "b/sub/"}}),
       {.keys = kTagReportKeys + "CB:\\SUB\\\rTnX", .cwd = "c/w", .drives = kDrives},
       kTagReport + Ask(false, "B:\\SUB\\") + Select('T') + Verify('N') +
           Copying("REPORT.TXT", "B:\\SUB\\REPORT.TXT") + "\n\r" + E(5, 'M'),
       1,
       {{.path = "b/sub/report.txt", .content = kReport}}},
      {"C:\\W is the current directory: refused, no header",
       Tree(),
       {.keys = "MCC:\\W\rX", .cwd = "c/w", .drives = kDrives},
       kMStart + Ask(false, "C:\\W") + Msg("Cannot copy files to same directory.") + E(1, 'M'),
       1},
      {"C:\\W\\ likewise",
       Tree(),
       {.keys = "MCC:\\W\\\rX", .cwd = "c/w", .drives = kDrives},
       kMStart + Ask(false, "C:\\W\\") + Msg("Cannot copy files to same directory.") + E(1, 'M'),
       1},
      {"without verification an existing file is overwritten without a question",
       Tree({{.path = "b/report.txt", .content = "old"}}),
       {.keys = kTagReportKeys + "CB:\rTNX", .cwd = "c/w", .drives = kDrives},
       kTagReport + Ask(false, "B:") + Select('T') + Verify('N') +
           Copying("REPORT.TXT", "B:\\REPORT.TXT") + "\n\r" + E(5, 'M'),
       1,
       {{.path = "b/report.txt", .content = kReport}}},
      {"copied, declined and refused entries all become A; Retag shows them",
       Tree({{.path = "b/report.txt", .content = "old"},
             {.path = "b/zero.txt", .content = "keep", .read_only = true}}),
       {.keys = "M  ++ +CB:\rTYNYAX", .cwd = "c/w", .drives = kDrives},
       tag_three + Ask(false, "B:") + Select('T') + Verify('Y') +
           Copying("BIG.TXT", "B:\\BIG.TXT") + Exists("B:\\REPORT.TXT", 'N') +
           Exists("B:\\ZERO.TXT", 'Y') + Msg("Cannot create destination file.") + "\n\r" +
           E(1, 'M') + "A" + E(3, 'M', '*') + "  Retagging!!" + E(4, 'M', '*') + "  Retagging!!" +
           E(6, 'M', '*') + "  Retagging!!" + E(1, 'M'),
       1,
       {{.path = "b/big.txt", .content = kBig},
        {.path = "b/report.txt", .content = "old"},
        {.path = "b/zero.txt", .content = "keep"}}},
      {"a source that cannot be opened ends the run; the re-read leaves no marks for A",
       Tree(),
       {.keys = "M  ++CB:\rTNAX", .cwd = "c/w", .drives = kDrives, .faults = "open:2:ENOENT"},
       kMStart + " " + E(2, 'M') + " " + E(3, 'M') + "+" + Tagged(20000) + E(4, 'M') + "+" +
           Tagged(20011) + E(5, 'M') + Ask(false, "B:") + Select('T') + Verify('N') +
           Copying("BIG.TXT", "B:\\BIG.TXT") +
           Msg("You have changed diskettes.. Re-reading directory..") + kReadingDirectory +
           kHeader + "\n\r" + E(1, 'M') + "A" + E(1, 'M'),
       1,
       {{.path = "b/big.txt", .content = kBig}, {.path = "b/report.txt", .exists = false}}},
      {"the untagged set passes over the directories among it",
       Tree(),
       {.keys = "MCB:\rUnX", .cwd = "c/w", .drives = kDrives},
       kMStart + Ask(false, "B:") + Select('U') + Verify('N') + Copying("BIG.TXT", "B:\\BIG.TXT") +
           Copying("REPORT.TXT", "B:\\REPORT.TXT") + Copying("ZERO.TXT", "B:\\ZERO.TXT") + "\n\r" +
           E(1, 'M'),
       1,
       {{.path = "b/big.txt", .content = kBig},
        {.path = "b/report.txt", .content = kReport},
        {.path = "b/zero.txt", .content = ""},
        {.path = "b/sub", .exists = false}}},
      {"a selection key neither T nor U: a line break, then the header rule",
       Tree(),
       {.keys = "MCC:\\W\\SUB\rxX", .cwd = "c/w", .drives = kDrives},
       kMStart + Ask(false, "C:\\W\\SUB") + Select('X') + "\n\r" + kHeader + E(1, 'M'),
       1},
      {"a destination that is the source under another drive letter is passed over",
       Tree(),
       {.args = {"C:\\W"},
        .keys = kTagReportKeys + "CD:\rTNAX",
        .cwd = "c/w",
        .drives = kDrives + ",D={root}/c/w"},
       kTagReport + Ask(false, "D:") + Select('T') + Verify('N') + "\n\r" + E(5, 'M') + "A" +
           E(4, 'M', '*') + "  Retagging!!" + E(5, 'M'),
       1,
       {{.path = "c/w/report.txt", .content = kReport}}},
  });
}

// A fault names a host call, which one of them fails, and the error: read:1:EACCES fails the first
// read, write:1+:ENOSPC every write from the first on. Whatever fails, no partial copy may stay on
// B, and in MULTI-FILE mode no later file is tried: BIG.TXT is announced, REPORT.TXT is not.
TEST(CopyCommand, FailingReadsAndWrites) {
  // EACCES on a read gets the command's own message, unlike EIO, which is a critical error with
  // its report. The close row matters because the writes before it all succeeded: the result of
  // the close has to be looked at before the copy counts as complete. The read-only drive is
  // refused before the "Copying" line is printed.
  RunRows({
      {"a read that fails without a critical error: the partial copy is deleted",
       Tree(),
       {.keys = "   CB:\\\rX", .cwd = "c/w", .drives = kDrives, .faults = "read:1:EACCES"},
       To(4) + Ask(true, "B:\\") + Copying("REPORT.TXT", "B:\\REPORT.TXT") +
           Msg("Cannot read source file.") + E(4),
       1,
       {{.path = "b/report.txt", .exists = false}, {.path = "c/w/report.txt", .content = kReport}}},
      {"a failing read ends a MULTI-FILE run",
       Tree(),
       {.keys = "MCB:\rUN X", .cwd = "c/w", .drives = kDrives, .faults = "read:1:EACCES"},
       kMStart + Ask(false, "B:") + Select('U') + Verify('N') + Copying("BIG.TXT", "B:\\BIG.TXT") +
           Msg("Cannot read source file.") + "\n\r" + E(1, 'M') + " " + E(2, 'M'),
       1,
       {{.path = "b/big.txt", .exists = false}, {.path = "b/report.txt", .exists = false}}},
      {"a full disk stays full: \"Disk is full...\" once, the partial copy gone, no further file",
       Tree(),
       {.keys = "MCB:\rUNX", .cwd = "c/w", .drives = kDrives, .faults = "write:1+:ENOSPC"},
       kMStart + Ask(false, "B:") + Select('U') + Verify('N') + Copying("BIG.TXT", "B:\\BIG.TXT") +
           Msg("Disk is full...") + "\n\r" + E(1, 'M'),
       1,
       {{.path = "b/big.txt", .exists = false}, {.path = "b/report.txt", .exists = false}}},
      {"a write failure reported only at the close: the copy is deleted as on a full disk",
       Tree(),
       {.keys = "MCB:\rUNX", .cwd = "c/w", .drives = kDrives, .faults = "close:1+:EDQUOT"},
       kMStart + Ask(false, "B:") + Select('U') + Verify('N') + Copying("BIG.TXT", "B:\\BIG.TXT") +
           Msg("Disk is full...") + "\n\r" + E(1, 'M'),
       1,
       {{.path = "b/big.txt", .exists = false}, {.path = "b/report.txt", .exists = false}}},
      {"a read-only drive: write protect, nothing written",
       Tree(),
       {.keys = "   CB:\\\rX", .cwd = "c/w", .drives = kDrives + ",B={root}/b:ro"},
       To(4) + Ask(true, "B:\\") +
           Msg("Disk is write protected -- Remove protective tab and try again.") + E(4),
       1,
       {{.path = "b/report.txt", .exists = false}}},
  });
}

// A critical error at the first, a middle and the last host call of a copy: the
// loop comes back with its report, the program holds no file of the tree open,
// and the source is intact.
TEST(CopyCommand, CriticalErrorsLeaveNothingOpen) {
  // At 2.5 MiB the file takes several transfers, so that the second read falls in the middle of
  // the copy and not at its end.
  const std::string big(2621440, '\0');  // three kernel copies and the end
  // The source is given by its size alone and reads as zero bytes, the same content that big holds
  // for the comparison at the end.
  const Fixture tree = {{.path = "a/"},
                        {.path = "c/"},
                        {.path = "c/w/"},
                        {.path = "c/w/big.dat", .size = big.size()},
                        {.path = "b/"}};
  const std::string start = StartOf("C:\\W", 1000000, 250000, 3) + Line(1, ".", kDirRest) + " " +
                            Line(2, "..", kDirRest) + " " +
                            Line(3, "BIG.DAT", kDate + " [ARC] (2621440)");
  const std::string report = Msg("Diskette I/O error. Check disk and try again.");
  const std::string copying = Copying("BIG.DAT", "B:\\BIG.DAT");
  struct Case {
    const char* faults;
    // The open fails before "Copying" is printed; the read and the close fail after it.
    std::string before_report;
  };
  for (const Case& c :
       {Case{"open:1:EIO", ""}, Case{"read:2:EIO", copying}, Case{"close:1:EIO", copying}}) {
    SCOPED_TRACE(c.faults);
    TempTree t(tree);
    const std::string line = Line(3, "BIG.DAT", kDate + " [ARC] (2621440)");
    // The entry line after the report shows that the main loop is back and waits for a key.
    // Probing on the report alone could come before the clean-up has closed the files.
    const std::string wait_for = report + line;
    // The keys leave out the final X, because the program must still be running while its open
    // descriptors are looked at.
    const ProbedRun run = RunAndProbeDescriptors(
        t, {.keys = "  CB:\\\r", .cwd = "c/w", .drives = kDrives, .faults = c.faults}, wait_for);
    // Without this screen the probe was not made at the right moment, and the checks below would
    // prove nothing.
    ASSERT_TRUE(run.reached) << Visible(run.result.out);
    EXPECT_TRUE(
        SameOutput(start + Ask(true, "B:\\") + c.before_report + report + line, run.result.out));
    // front() is evaluated only when the check fails, and then the list has at least one element.
    EXPECT_TRUE(run.open_in_tree.empty()) << run.open_in_tree.front();
    // No X was typed: the program meets the end of its input and leaves with the same status as X.
    EXPECT_EQ(run.result.exit_code, 1);
    CheckFiles(t, {{.path = "c/w/big.dat", .content = big}});
  }
}

// The destination drive is a real 64 KiB tmpfs, mounted in a mount namespace of
// this test's own.
TEST(CopyCommand, RealFullDisk) {
  // The namespace has to be entered before the mount below, which then stays out of sight of the
  // rest of the system.
  if (!CanMountTmpfs() || !EnterPrivateMountNamespace())
    FW_NEEDS_MOUNTS("no private mount namespace here");
  // 100,000 bytes cannot fit into 65,536, but the five bytes of b.txt could once the partial copy
  // is deleted. If b.txt is missing from the destination, the run really ended at the full disk.
  const std::string big(100000, 'x');
  // In the first round source and destination are on different file systems; in the second both
  // are on the tmpfs, where the kernel can do the copy itself. A full disk must be noticed and
  // reported alike on both ways.
  for (const bool source_on_tmpfs : {false, true}) {
    SCOPED_TRACE(source_on_tmpfs ? "kernel copy inside the tmpfs" : "across file systems");
    TempTree t({{.path = "a/"},
                {.path = "c/w/"},
                {.path = "c/w/a.txt", .content = big},
                {.path = "c/w/b.txt", .content = "small"},
                {.path = "b/"}});
    const std::string mnt = t.root() + "/b";
    // Mounted over the empty directory behind drive B, so the program reaches the small disk
    // through its usual mapping.
    ASSERT_EQ(::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k"), 0);
    std::string from = "C:\\W";
    std::string drives = kDrives;
    if (source_on_tmpfs) {
      // A source of 40,000 bytes fits; its copy does not.
      const std::string src(40000, 's');
      FILE* f = std::fopen((mnt + "/a.txt").c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(src.data(), 1, src.size(), f);
      std::fclose(f);
      f = std::fopen((mnt + "/b.txt").c_str(), "wb");
      std::fwrite("small", 1, 5, f);
      std::fclose(f);
      ::mkdir((mnt + "/out").c_str(), 0755);
      // Fill what is left but about 30,000 bytes.
      f = std::fopen((mnt + "/fill").c_str(), "wb");
      const std::string chunk(4096, 'f');
      struct statvfs sv;
      ::statvfs(mnt.c_str(), &sv);
      // Stops with 32,768 bytes or less left, which is under the 40,000 the copy needs, however
      // much the files before it took.
      for (uint64_t left = sv.f_bavail * sv.f_frsize; left > 32768; left -= 4096)
        std::fwrite(chunk.data(), 1, chunk.size(), f);
      // Closing writes out what stdio still buffers, so the space is really taken before the
      // program starts.
      std::fclose(f);
    }
    (void)from;
    // The second round copies into OUT because a copy to the current directory would be refused. U
    // takes the untagged files in name order, which makes A.TXT the first one and the one that
    // fills the disk; OUT itself is a directory and passed over.
    const std::string keys = source_on_tmpfs ? "MCB:\\OUT\rUN" : "MCB:\rUN";
    const RunResult r = RunFileward(
        t, {.keys = keys + "X", .cwd = source_on_tmpfs ? "b" : "c/w", .drives = kDrives});
    const std::string dest = source_on_tmpfs ? "B:\\OUT\\" : "B:\\";
    // The screen is searched for this piece and not compared whole, since the files written above
    // carry the time of the run in their entry lines. Finding both parts side by side shows that
    // the message belongs to A.TXT.
    const size_t at = r.out.find(Copying("A.TXT", dest + "A.TXT") + Msg("Disk is full..."));
    EXPECT_NE(at, std::string::npos) << Visible(r.out);
    EXPECT_EQ(r.out.find("Copying B.TXT"), std::string::npos);
    // The first and the last occurrence are at the same place only if the message was printed
    // once; that it was printed at all is checked above.
    EXPECT_EQ(r.out.find("Disk is full"), r.out.rfind("Disk is full"));
    const std::string out_dir = source_on_tmpfs ? "b/out/" : "b/";
    // The partial A.TXT must be removed even though the disk is full, and B.TXT must never have
    // been started.
    CheckFiles(t, {{.path = out_dir + "a.txt", .exists = false},
                   {.path = out_dir + "b.txt", .exists = false}});
    // Done before the tree is removed at the end of the round, because a directory with something
    // mounted on it cannot be deleted.
    ASSERT_EQ(::umount(mnt.c_str()), 0);
  }
}

}  // namespace
}  // namespace fw_test
