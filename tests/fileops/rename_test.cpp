// The R command: the name building rule, and transcripts of renaming one entry
// and wildcard sets, with the host files afterwards.
#include "fileops/rename.h"

#include <gtest/gtest.h>

#include <string>

#include "harness/file_checks.h"
#include "harness/screens.h"
#include "harness/small_disk.h"
#include "harness/transcript_rows.h"
#include "match/wildcard.h"

namespace fw_test {
namespace {

// The rows fix a rule that works by position, separately for name and extension. A literal
// character replaces the old one at its place, and a wildcard keeps the old one. NEW*.* on
// ABCDEFG.TXT puts NEW over ABC and keeps DEFG, giving NEWDEFG.TXT. Places past the end of the old
// name add nothing, so X.D becomes NEW.D. An old name without an extension gets a bare dot at the
// end when the target's extension is only a wildcard: README with *.* gives "README.", which
// differs from the old text.
TEST(BuildNewName, TheExampleTargets) {
  struct Case {
    const char* old_name;
    const char* typed_target;
    const char* new_name;
  } cases[] = {
      {"REPORT.TXT", "*.BAK", "REPORT.BAK"},
      {"README", "*.BAK", "README.BAK"},
      {"X.D", "NEW*.*", "NEW.D"},
      {"ABCDEFG.TXT", "NEW*.*", "NEWDEFG.TXT"},
      {"LETTER.DOC", "A*.*", "AETTER.DOC"},
      {"AB.D", "*.*", "AB.D"},
      {"AB.D", "*.XYZ", "AB.XYZ"},
      {"README", "NEW*.*", "NEWDME."},
      {"README", "*.*", "README."},
      {"ABCDEFGH.TXT", "????????.TQT", "ABCDEFGH.TQT"},
      {"A.B", "A*.B*", "A.B"},
      {"LONGNAME.C", "????????.???", "LONGNAME.C"},
  };
  for (const Case& c : cases) {
    // The typed target passes through NormalizeWildcard first, so a failure here can come from
    // either function. The rows have no titles, hence the old name and the target in the failure
    // text.
    EXPECT_EQ(fw::BuildNewName(c.old_name, fw::NormalizeWildcard(c.typed_target)), c.new_name)
        << c.old_name << " " << c.typed_target;
  }
}

// Without a star the rest of a field is dropped, not copied: NEW.* on REPORT.TXT gives NEW.TXT,
// whereas NEW*.* would keep the ORT. A target with no dot has an empty extension, so both "*" and
// "NEW" lose the TXT but keep the dot. In A?C.* the question mark takes the second letter of
// REPORT, which gives AEC.TXT.
TEST(BuildNewName, ShortTargetsAreLaidOutAsAFileControlBlock) {
  // A field that the pattern does not fill ends where the pattern's text ends.
  struct Case {
    const char* old_name;
    const char* typed_target;
    const char* new_name;
  } cases[] = {
      {"REPORT.TXT", "NEW.*", "NEW.TXT"}, {"REPORT.TXT", "*.B", "REPORT.B"},
      {"REPORT.TXT", "*", "REPORT."},     {"REPORT.TXT", "A?C.*", "AEC.TXT"},
      {"X.D", "??????.DOC", "X.DOC"},     {"REPORT.TXT", "NEW", "NEW."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fw::BuildNewName(c.old_name, fw::NormalizeWildcard(c.typed_target)), c.new_name)
        << c.old_name << " " << c.typed_target;
  }
}

// C:\W holds AB.D, ABCDEFG.TXT, LETTER.DOC, README, REPORT.TXT, the directory
// SUB and X.D; each file holds its own name in lower case.
Fixture Work(Fixture more = {}) {
  // The content doubles as a label: after a rename it tells which file now lies under the new
  // name. Its length is also the size shown on the entry line, so AB.D needs Rest(4) and
  // ABCDEFG.TXT needs Rest(11).
  Fixture f = {{.path = "w/"},
               {.path = "w/ab.d", .content = "ab.d"},
               {.path = "w/abcdefg.txt", .content = "abcdefg.txt"},
               {.path = "w/letter.doc", .content = "letter.doc"},
               {.path = "w/readme", .content = "readme"},
               {.path = "w/report.txt", .content = "report.txt"},
               {.path = "w/sub/"},
               {.path = "w/x.d", .content = "x.d"}};
  // Additions go behind the base entries, so the directory w/ they lie in is listed before them.
  f.insert(f.end(), more.begin(), more.end());
  return f;
}
// Nine is the seven entries of Work() plus . and .. at the top. A row that adds a file to the
// fixture has to pass its own count, as the REPORT.BAK row does with 10.
std::string Start(int count = 9) { return StartOf("C:\\W", 1000000, 250000, count); }
// The mode letter is part of every entry line. Once M has been pressed, each expected line needs
// 'M', or the comparison fails on that one character.
std::string Dot(char mode = 'S') { return Line(1, ".", kDirRest, mode); }
// Follows Start(): the entry line in SINGLE-FILE mode, the echo of the M key, then the same entry
// drawn again in the new mode.
const std::string kMulti = Dot() + "M MODE = MULTI-FILE" + Dot('M');

// "R" in MULTI-FILE mode with the two patterns as typed, the "Renaming" lines of
// the renamed entries (old and new name), and the entry line at the pointer.
std::string MultiRename(const std::string& source, const std::string& target,
                        const std::vector<std::pair<std::string, std::string>>& renamed) {
  // The two line breaks after the target appear even when nothing is renamed, so an empty list
  // still gives this heading and then the entry line.
  std::string s =
      "R\n\r\n\rRename files matching wildcard: " + source + "  to  " + target + "\n\r\n\r";
  for (const auto& [from, to] : renamed) {
    // A line takes 15 characters before the old name, 12 for each name, 6 between them and 2 for
    // the line break: 47, or 48 with the closing null. Names in 8.3 form have at most 12
    // characters and so fit. A longer text would be cut without notice.
    char line[64];
    // Both names are padded to 12 columns, the second one too, so spaces stand before the line
    // break: AB.D is followed by eight of them.
    std::snprintf(line, sizeof line, "Renaming  -->  %-12s  to  %-12s\n\r", from.c_str(),
                  to.c_str());
    s += line;
  }
  // Assumes that the pointer was on entry 1 when R was pressed. A run that moves it first needs
  // another closing line.
  return s + Dot('M');
}
// Begins with M because a session starts in SINGLE-FILE mode. Rows that press more keys after the
// rename, or leave a pattern empty, spell out their keys instead.
std::string MultiKeys(const std::string& source, const std::string& target) {
  return "MR" + source + "\r" + target + "\rX";
}

// In the first row *.TXT matches two files, but REPORT.BAK is taken, so REPORT.TXT is passed over
// without a message and only ABCDEFG.TXT gets a "Renaming" line. The host checks read the content
// of both REPORT files to prove that the old backup was not overwritten.
TEST(RenameCommand, MultiFileExampleTable) {
  RunRows({
      {"*.TXT to *.BAK: every .TXT file, passing over one whose .BAK name is taken",
       Work({{.path = "w/report.bak", .content = "old backup"}}),
       {.keys = MultiKeys("*.TXT", "*.BAK"), .cwd = "w"},
       Start(10) + kMulti + MultiRename("*.TXT", "*.BAK", {{"ABCDEFG.TXT", "ABCDEFG.BAK"}}),
       1,
       {{.path = "w/abcdefg.bak", .content = "abcdefg.txt"},
        {"w/abcdefg.txt", FileCheck::kAbsent},
        {.path = "w/report.txt", .content = "report.txt"},
        {.path = "w/report.bak", .content = "old backup"}}},
      {"README to *.BAK",
       Work(),
       {.keys = MultiKeys("README", "*.BAK"), .cwd = "w"},
       Start() + kMulti + MultiRename("README", "*.BAK", {{"README", "README.BAK"}}),
       1,
       {{.path = "w/readme.bak", .content = "readme"}, {"w/readme", FileCheck::kAbsent}}},
      {"X.D to NEW*.*",
       Work(),
       {.keys = MultiKeys("X.D", "NEW*.*"), .cwd = "w"},
       Start() + kMulti + MultiRename("X.D", "NEW*.*", {{"X.D", "NEW.D"}}),
       1,
       {{.path = "w/new.d", .content = "x.d"}, {"w/x.d", FileCheck::kAbsent}}},
      {"ABCDEFG.TXT to NEW*.*",
       Work(),
       {.keys = MultiKeys("ABCDEFG.TXT", "NEW*.*"), .cwd = "w"},
       Start() + kMulti + MultiRename("ABCDEFG.TXT", "NEW*.*", {{"ABCDEFG.TXT", "NEWDEFG.TXT"}}),
       1,
       {{.path = "w/newdefg.txt", .content = "abcdefg.txt"}}},
      {"LETTER.DOC to A*.*",
       Work(),
       {.keys = MultiKeys("LETTER.DOC", "A*.*"), .cwd = "w"},
       Start() + kMulti + MultiRename("LETTER.DOC", "A*.*", {{"LETTER.DOC", "AETTER.DOC"}}),
       1,
       {{.path = "w/aetter.doc", .content = "letter.doc"}}},
      {"AB.D to *.*: the same name, passed over",
       Work(),
       {.keys = MultiKeys("AB.D", "*.*"), .cwd = "w"},
       Start() + kMulti + MultiRename("AB.D", "*.*", {}),
       1,
       {{.path = "w/ab.d", .content = "ab.d"}}},
      {"AB.D to *.XYZ",
       Work(),
       {.keys = MultiKeys("AB.D", "*.XYZ"), .cwd = "w"},
       Start() + kMulti + MultiRename("AB.D", "*.XYZ", {{"AB.D", "AB.XYZ"}}),
       1,
       {{.path = "w/ab.xyz", .content = "ab.d"}}},
  });
}

// A name with an empty extension has its dot only in the table: NEWDME. is newdme on the host, and
// DUB. is dub. The two rows with an empty pattern differ in their line breaks: an empty source
// returns to the entry line at once, while an empty target prints two breaks first.
TEST(RenameCommand, MultiFileEdgeCases) {
  // After renaming README to NEWDME. the table is sorted again: NEWDME. is the
  // sixth entry, shown with its dot until the next re-read.
  const std::string sorted_six =
      Line(2, "..", kDirRest, 'M') + " " + Line(3, "AB.D", Rest(4), 'M') + " " +
      Line(4, "ABCDEFG.TXT", Rest(11), 'M') + " " + Line(5, "LETTER.DOC", Rest(10), 'M') + " " +
      Line(6, "NEWDME.", Rest(6), 'M');
  // In the row with the tag, eight spaces lead from entry 1 to X.D at entry 9, and the tag total
  // of 3 is the size of its content "x.d". The two renames re-sort the table to ., .., AB.D,
  // ABCDEFG.TXT, DUB., E.D, so five spaces from entry 1 reach E.D at entry 6, still with its '*'
  // mark. The Z*.* row lists the renamed entries in the order they had before the command.
  RunRows({
      {"README with the target NEW*.* becomes NEWDME. (an empty extension keeps the dot)",
       Work(),
       {.keys = "MRREADME\rNEW*.*\r     X", .cwd = "w"},
       Start() + kMulti + MultiRename("README", "NEW*.*", {{"README", "NEWDME."}}) + " " +
           sorted_six,
       1,
       {{.path = "w/newdme", .content = "readme"}, {"w/readme", FileCheck::kAbsent}}},
      {"*.* to *.* renames nothing and prints nothing, README included",
       Work(),
       {.keys = MultiKeys("*.*", "*.*"), .cwd = "w"},
       Start() + kMulti + MultiRename("*.*", "*.*", {}),
       1,
       {{.path = "w/readme", .content = "readme"}, {"w/sub", FileCheck::kDirectory}}},
      {"directories are renamed too, whatever the tag marks; the marks move with the entries",
       Work(),
       // Tag X.D (the ninth entry) in SINGLE-FILE mode, then rename S*.* and X*.*.
       {.keys = "        +MRS*.*\rD*.*\rRX*.*\rE*.*\r     X", .cwd = "w"},
       Start() + Dot() + " " + Line(2, "..", kDirRest) + " " + Line(3, "AB.D", Rest(4)) + " " +
           Line(4, "ABCDEFG.TXT", Rest(11)) + " " + Line(5, "LETTER.DOC", Rest(10)) + " " +
           Line(6, "README", Rest(6)) + " " + Line(7, "REPORT.TXT", Rest(10)) + " " +
           Line(8, "SUB", kDirRest) + " " + Line(9, "X.D", Rest(3)) + "+ (Tag file=      3)" +
           Dot() + "M MODE = MULTI-FILE" + Dot('M') +
           MultiRename("S*.*", "D*.*", {{"SUB", "DUB."}}) +
           MultiRename("X*.*", "E*.*", {{"X.D", "E.D"}}) + " " + Line(2, "..", kDirRest, 'M') +
           " " + Line(3, "AB.D", Rest(4), 'M') + " " + Line(4, "ABCDEFG.TXT", Rest(11), 'M') + " " +
           Line(5, "DUB.", kDirRest, 'M') + " " + Line(6, "E.D", Rest(3), 'M', '*'),
       1,
       {{"w/dub", FileCheck::kDirectory},
        {"w/sub", FileCheck::kAbsent},
        {.path = "w/e.d", .content = "x.d"}}},
      {"every entry but . and ..: the directory and its parent keep their names",
       Work(),
       {.keys = MultiKeys("*.*", "Z*.*"), .cwd = "w"},
       Start() + kMulti +
           MultiRename("*.*", "Z*.*",
                       {{"AB.D", "ZB.D"},
                        {"ABCDEFG.TXT", "ZBCDEFG.TXT"},
                        {"LETTER.DOC", "ZETTER.DOC"},
                        {"README", "ZEADME."},
                        {"REPORT.TXT", "ZEPORT.TXT"},
                        {"SUB", "ZUB."},
                        {"X.D", "Z.D"}}),
       1,
       {{.path = "w", .kind = FileCheck::kDirectory},
        {"w/zub", FileCheck::kDirectory},
        {.path = "w/zeadme", .content = "readme"},
        {.path = "w/z.d", .content = "x.d"}}},
      {"an empty source pattern ends the command",
       Work(),
       {.keys = "MR\rX", .cwd = "w"},
       Start() + kMulti + "R\n\r\n\rRename files matching wildcard: " + Dot('M'),
       1,
       {}},
      {"an empty target ends the command after its line breaks",
       Work(),
       {.keys = "MR*.*\r\rX", .cwd = "w"},
       Start() + kMulti + "R\n\r\n\rRename files matching wildcard: *.*  to  \n\r\n\r" + Dot('M'),
       1,
       {}},
  });
}

TEST(RenameCommand, SingleFile) {
  // Six spaces walk from entry 1 to REPORT.TXT at entry 7, and each step prints the entry it
  // reaches. All rows of this test start with these six keys.
  const std::string to_report = Start() + Dot() + " " + Line(2, "..", kDirRest) + " " +
                                Line(3, "AB.D", Rest(4)) + " " + Line(4, "ABCDEFG.TXT", Rest(11)) +
                                " " + Line(5, "LETTER.DOC", Rest(10)) + " " +
                                Line(6, "README", Rest(6)) + " " + Line(7, "REPORT.TXT", Rest(10));
  const std::string ask = "R\n\r\n\rEnter new name (filename.ext): ";
  // In the first row AAA.TXT sorts in as entry 3 and pushes AB.D, ABCDEFG.TXT, LETTER.DOC and
  // README down by one, so the unmoved pointer at 7 now shows README. Every refusal uses the one
  // text "Filename already exists!", whether the name is taken, holds a wildcard, is a device, has
  // a drive prefix (C: counts, though the listing is on C:) or leads through a missing directory.
  // A refusal leaves the pointer where it was, which lets one row try three names in turn.
  RunRows({
      {"the entry takes the new name and moves in the sorted table; the pointer keeps its index",
       Work(),
       {.keys = "      RAAA.TXT\rX", .cwd = "w"},
       to_report + ask + "AAA.TXT" + Line(7, "README", Rest(6)),
       1,
       {{.path = "w/aaa.txt", .content = "report.txt", .mtime = "1990-06-15 10:07:00"},
        {"w/report.txt", FileCheck::kAbsent}}},
      {"a name that exists is refused and the entry stays",
       Work(),
       {.keys = "      RREADME\rX", .cwd = "w"},
       to_report + ask + "README" + Msg("Filename already exists!") +
           Line(7, "REPORT.TXT", Rest(10)),
       1,
       {{.path = "w/report.txt", .content = "report.txt"},
        {.path = "w/readme", .content = "readme"}}},
      {"a directory's name is refused too",
       Work(),
       {.keys = "      RSUB\rX", .cwd = "w"},
       to_report + ask + "SUB" + Msg("Filename already exists!") + Line(7, "REPORT.TXT", Rest(10)),
       1,
       {{.path = "w/report.txt", .content = "report.txt"}, {"w/sub", FileCheck::kDirectory}}},
      {"a name with a wildcard, a device or another drive is refused",
       Work(),
       {.keys = "      RA?.TXT\rRCON\rRC:X.TXT\rX", .cwd = "w"},
       to_report + ask + "A?.TXT" + Msg("Filename already exists!") +
           Line(7, "REPORT.TXT", Rest(10)) + ask + "CON" + Msg("Filename already exists!") +
           Line(7, "REPORT.TXT", Rest(10)) + ask + "C:X.TXT" + Msg("Filename already exists!") +
           Line(7, "REPORT.TXT", Rest(10)),
       1,
       {{.path = "w/report.txt", .content = "report.txt"}}},
      {"a name through a missing directory is refused",
       Work(),
       {.keys = "      RNODIR\\X.TXT\rX", .cwd = "w"},
       to_report + ask + "NODIR\\X.TXT" + Msg("Filename already exists!") +
           Line(7, "REPORT.TXT", Rest(10)),
       1,
       {{.path = "w/report.txt", .content = "report.txt"}}},
      {"the new host name follows the name-case setting",
       Work(),
       {.keys = "      RAAA.TXT\rX", .cwd = "w", .env = {"FILEWARD_CASE=upper"}},
       to_report + ask + "AAA.TXT" + Line(7, "README", Rest(6)),
       1,
       {{.path = "w/AAA.TXT", .content = "report.txt"}}},
      {"an empty name ends the command",
       Work(),
       {.keys = "      R\rX", .cwd = "w"},
       to_report + ask + Line(7, "REPORT.TXT", Rest(10)),
       1,
       {}},
  });
}

// The refusal comes only after the names are typed, so the prompts appear in full. In MULTI-FILE
// mode *.D matches both AB.D and X.D, yet the message is expected once and no "Renaming" line
// precedes it. The size and free values in the drive text must agree with the numbers given to
// StartOf.
TEST(RenameCommand, OnAWriteProtectedDriveNothingIsRenamed) {
  const std::string start = StartOf("C:\\W", 1000000, 250000, 9) + Dot() + " " +
                            Line(2, "..", kDirRest) + " " + Line(3, "AB.D", Rest(4));
  RunRows({
      {"SINGLE-FILE",
       Work(),
       {.keys = "  RNEW.D\rX", .cwd = "w", .drives = "C={root}:ro:size=1000000:free=250000"},
       start + "R\n\r\n\rEnter new name (filename.ext): NEW.D" +
           Msg("Disk is write protected -- Remove protective tab and try again.") +
           Line(3, "AB.D", Rest(4)),
       1,
       {{.path = "w/ab.d", .content = "ab.d"}, {"w/new.d", FileCheck::kAbsent}}},
      {"MULTI-FILE",
       Work(),
       {.keys = "MR*.D\r*.E\rX", .cwd = "w", .drives = "C={root}:ro:size=1000000:free=250000"},
       Start() + kMulti + "R\n\r\n\rRename files matching wildcard: *.D  to  *.E\n\r\n\r" +
           Msg("Disk is write protected -- Remove protective tab and try again.") + Dot('M'),
       1,
       {{.path = "w/ab.d", .content = "ab.d"},
        {.path = "w/x.d", .content = "x.d"},
        {"w/ab.e", FileCheck::kAbsent}}},
  });
}

TEST(RenameCommand, IntoAnotherHostFileSystemIsRefused) {
  // C:\W\SUB is a tmpfs of its own: moving a file there would be a copy.
  TempTree tree(Work());
  // The empty function leaves the new disk without files, which the check on its entries below
  // relies on. SUB is already part of Work(), so mounting over it keeps the count at 9. Two spaces
  // put the pointer on AB.D.
  const auto result = RunOnSmallDisk(tree, "w/sub", "size=64k", [](const std::string&) {},
                                     {.keys = "  RSUB\\AB.D\rX", .cwd = "w"});
  // Without a mount there is no result to dereference below, and SUB would be on the same file
  // system as AB.D, which is not the case under test.
  if (!result) FW_NEEDS_MOUNTS("cannot mount a tmpfs here");
  const std::string start =
      Start() + Dot() + " " + Line(2, "..", kDirRest) + " " + Line(3, "AB.D", Rest(4));
  // A host rename cannot cross file systems, and this failure too is shown as "Filename already
  // exists!", although SUB holds no AB.D.
  EXPECT_TRUE(SameOutput(start + "R\n\r\n\rEnter new name (filename.ext): SUB\\AB.D" +
                             Msg("Filename already exists!") + Line(3, "AB.D", Rest(4)),
                         result->run.out));
  // Together with the next check this rules out a fallback to copying: nothing has arrived on the
  // small disk, and the source still has its content.
  EXPECT_TRUE(result->entries.empty());
  EXPECT_EQ(HostFile(tree, "w/ab.d"), "ab.d");
}

}  // namespace
}  // namespace fw_test
