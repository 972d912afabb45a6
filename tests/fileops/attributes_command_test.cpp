// The Y command: the letter sums, and transcripts of setting attributes with
// the host's permission bits and user.DOSATTRIB afterwards.
#include "fileops/attributes_command.h"

#include <gtest/gtest.h>

#include <string>

#include "harness/file_checks.h"
#include "harness/screens.h"
#include "harness/transcript_rows.h"

namespace fw_test {
namespace {

// Different letters add up in any order, and commas and unknown letters add nothing. A counts only
// when no other attribute letter is given: A and AA are 0x20, but AH is 0x02 and AHRS 0x07. A
// repeated H or R is neither ignored nor simply added again: H is 0x02, HH is 0x0E and HHH is
// 0x15.
TEST(AttributeValueOf, LetterSums) {
  struct Case {
    const char* answer;
    int value;
  } cases[] = {
      {"H", 0x02},  {"R", 0x01},  {"S", 0x04},   {"RH", 0x03},  {"HR", 0x03},
      {"HS", 0x06}, {"RS", 0x05}, {"HRS", 0x07}, {"SRH", 0x07}, {"H,R", 0x03},
      {"HH", 0x0E}, {"RR", 0x22}, {"HHH", 0x15}, {"AH", 0x02},  {"AHRS", 0x07},
      {"A", 0x20},  {"AA", 0x20}, {"X", 0x00},   {",", 0x00},   {"HX", 0x02},
  };
  for (const Case& c : cases) EXPECT_EQ(fw::AttributeValueOf(c.answer), c.value) << c.answer;
}

// The part of an entry line after the name: date, attributes in brackets, and the size
// right-aligned in six places, so the default of one byte shows as "(     1)".
std::string Rest(const char* att, int size = 1) {
  char buf[40];
  std::snprintf(buf, sizeof buf, " [%s] (%6d)", att, size);
  return kDate + buf;
}

// C:\W holds F.TXT, LOCKED.TXT (read-only) and the directory SUB.
Fixture Work(Fixture more = {}) {
  Fixture f = {{.path = "w/"},
               {.path = "w/f.txt", .content = "f"},
               {.path = "w/locked.txt", .content = "l", .read_only = true},
               {.path = "w/sub/"}};
  f.insert(f.end(), more.begin(), more.end());
  return f;
}
// The 5 counts ".", ".." and SUB besides the two files. The two spaces that begin the keys move
// the pointer from entry 1 to F.TXT at entry 3, each printing a space and the next entry line.
const std::string kStart = StartOf("C:\\W", 1000000, 250000, 5) + Line(1, ".", kDirRest) + " " +
                           Line(2, "..", kDirRest) + " " + Line(3, "F.TXT", Rest("ARC"));
const std::string kToLocked = kStart + " " + Line(4, "LOCKED.TXT", Rest("R.."));
// The echoed answer follows directly. Four characters fit, so typing H,R,S shows "H,R," and the S
// is lost.
const std::string kAsk = "Y\n\r\n\rSet file(s) to (A,H,R,S): ";

// On a file, read-only is the missing write permission of the host, and user.DOSATTRIB holds the
// other bits: 0x03 is expected as "0x2" without write permission, 0x07 as "0x6". An empty attrib
// is expected where the command changed nothing.
FileCheck F(const char* attrib, bool write) {
  return {.path = "w/f.txt", .content = "f", .dos_attrib = attrib, .owner_write = write};
}
// This file starts out read-only, so write set to true means the command gave the permission back.
FileCheck Locked(const char* attrib, bool write) {
  return {.path = "w/locked.txt", .content = "l", .dos_attrib = attrib, .owner_write = write};
}

// The answer replaces the attributes instead of adding to them. LOCKED.TXT starts as "R..": H
// leaves 0x02 and makes it writable again, and X, which is worth 0x00, clears everything. Whether
// the change succeeds, is refused or is never made, the entry line is printed again with what the
// file now has.
TEST(SetAttributesCommand, SingleFile) {
  RunRows({
      {"RH sets 0x03",
       Work(),
       {.keys = "  YRH\rX", .cwd = "w"},
       kStart + kAsk + "RH" + Line(3, "F.TXT", Rest("RH.")),
       1,
       {F("0x2", false)}},
      {"HRS sets 0x07",
       Work(),
       {.keys = "  YHRS\rX", .cwd = "w"},
       kStart + kAsk + "HRS" + Line(3, "F.TXT", Rest("RHS")),
       1,
       {F("0x6", false)}},
      {"H on a read-only file sets 0x02 and so clears read-only",
       Work(),
       {.keys = "   YH\rX", .cwd = "w"},
       kToLocked + kAsk + "H" + Line(4, "LOCKED.TXT", Rest(".H.")),
       1,
       {Locked("0x2", true)}},
      {"HH gives 0x0E, which the service refuses: said once, the file's own bits shown",
       Work(),
       {.keys = "  YHH\rX", .cwd = "w"},
       kStart + kAsk + "HH" + Msg("Cannot set attributes.") + Line(3, "F.TXT", Rest("ARC")),
       1,
       {F("", true)}},
      {"H,R gives 0x03: commas add nothing",
       Work(),
       {.keys = "  YH,R\rX", .cwd = "w"},
       kStart + kAsk + "H,R" + Line(3, "F.TXT", Rest("RH.")),
       1,
       {F("0x2", false)}},
      {"H,R,S does not fit: the final S is refused, leaving 0x03",
       Work(),
       {.keys = "  YH,R,S\rX", .cwd = "w"},
       kStart + kAsk + "H,R," + Line(3, "F.TXT", Rest("RH.")),
       1,
       {F("0x2", false)}},
      {"A alone sets the archive bit and nothing else",
       Work({{.path = "w/g.txt", .content = "g", .dos_attr = 0x02}}),
       {.keys = "   YA\rX", .cwd = "w"},
       StartOf("C:\\W", 1000000, 250000, 6) + Line(1, ".", kDirRest) + " " +
           Line(2, "..", kDirRest) + " " + Line(3, "F.TXT", Rest("ARC")) + " " +
           Line(4, "G.TXT", Rest(".H.")) + kAsk + "A" + Line(4, "G.TXT", Rest("ARC")),
       1,
       {{.path = "w/g.txt", .dos_attrib = "0x20", .owner_write = true}}},
      {"none of A, H, R and S clears every bit",
       Work(),
       {.keys = "   YX\rX", .cwd = "w"},
       kToLocked + kAsk + "X" + Line(4, "LOCKED.TXT", Rest("...")),
       1,
       {Locked("0x0", true)}},
      {"an empty answer ends the command",
       Work(),
       {.keys = "  Y\rX", .cwd = "w"},
       kStart + kAsk + Line(3, "F.TXT", Rest("ARC")),
       1,
       {F("", true)}},
      {"on a write-protected drive nothing changes",
       Work(),
       {.keys = "  YRH\rX", .cwd = "w", .drives = "C={root}:ro:size=1000000:free=250000"},
       kStart + kAsk + "RH" +
           Msg("Disk is write protected -- Remove protective tab and try again.") +
           Line(3, "F.TXT", Rest("ARC")),
       1,
       {F("", true)}},
  });
}

// The first row's keys step to F.TXT, tag it with +, which moves on to LOCKED.TXT, and switch to
// MULTI-FILE with M. After Y, R and U, four spaces walk through SUB, ".", ".." and F.TXT, wrapping
// from entry 5 to 1, so that the screen shows what each entry holds afterwards.
TEST(SetAttributesCommand, MultiFileUntaggedSetTakesDirectoriesToo) {
  // F.TXT is tagged first; the untagged set is ., .., LOCKED.TXT and SUB. Read-only
  // on SUB goes into its user.DOSATTRIB; its write permission stays. "." and ".."
  // are the directory itself and its parent, whose entries live elsewhere: the
  // service refuses them, the table keeps what they are, and the refusal is told
  // once.
  const std::string r_rest = kDate + " [R..] (     0)";
  // SUB ends with 0x11, the directory bit 0x10 and read-only 0x01 together, unlike LOCKED.TXT,
  // whose read-only bit is not in the attribute text. In the second row x only answers the
  // selection prompt; the X after it leaves the program.
  RunRows({
      {"R on the untagged set",
       Work(),
       {.keys = "  +MYR\rU    X", .cwd = "w"},
       kStart + "+ (Tag file=      1)" + Line(4, "LOCKED.TXT", Rest("R..")) +
           "M MODE = MULTI-FILE" + Line(4, "LOCKED.TXT", Rest("R.."), 'M') + kAsk + "R" +
           SelectionPrompt("Set attributes") + "U\n\r" + Msg("Cannot set attributes.") +
           Line(4, "LOCKED.TXT", Rest("R.."), 'M') + " " + Line(5, "SUB", r_rest, 'M') + " " +
           Line(1, ".", kDirRest, 'M') + " " + Line(2, "..", kDirRest, 'M') + " " +
           Line(3, "F.TXT", Rest("ARC"), 'M', '*'),
       1,
       {F("", true),
        Locked("0x0", false),
        {.path = "w/sub", .kind = FileCheck::kDirectory, .dos_attrib = "0x11", .owner_write = true},
        {.path = "w", .kind = FileCheck::kDirectory, .dos_attrib = "", .owner_write = true},
        {.path = "", .kind = FileCheck::kDirectory, .dos_attrib = ""}}},
      {"no answer to the selection prompt ends the command",
       Work(),
       {.keys = "MYR\rxX", .cwd = "w"},
       StartOf("C:\\W", 1000000, 250000, 5) + Line(1, ".", kDirRest) + "M MODE = MULTI-FILE" +
           Line(1, ".", kDirRest, 'M') + kAsk + "R" + SelectionPrompt("Set attributes") + "X\n\r" +
           Line(1, ".", kDirRest, 'M'),
       1,
       {F("", true), {.path = "w/sub", .kind = FileCheck::kDirectory, .dos_attrib = ""}}},
  });
}

}  // namespace
}  // namespace fw_test
