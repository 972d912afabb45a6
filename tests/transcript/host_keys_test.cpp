// Transcripts of the cursor and function keys: without FILEWARD_KEYS=host each
// is two keys, 0 and its scan code, as on DOS; with it the cursor keys move the
// pointer, F1 shows the help, F10 leaves, and every other such key, and every
// such key typed into a prompt or a question, is passed over without a trace.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "transcript/browse_rows.h"
#include "transcript/view_rows.h"

namespace fw_test {
namespace {

// The sequences an xterm sends.
const std::string kDown = "\x1b[B";
const std::string kUp = "\x1b[A";
const std::string kLeft = "\x1b[D";
const std::string kRight = "\x1b[C";
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";
const std::string kPgUp = "\x1b[5~";
const std::string kPgDn = "\x1b[6~";
// F1 comes in the ESC O form, while F10, like the page keys, is a number closed by a tilde. Both
// forms begin with the byte that is also the ESC key, so the reader has to tell a sequence from a
// lone ESC.
const std::string kF1 = "\x1bOP";
const std::string kF10 = "\x1b[21~";

const std::string kHostKeys = "FILEWARD_KEYS=host";

// The 0 of a pair, echoed as its glyph (a blank).
const std::string kZeroEcho = " ";

// The first entry of the work directory, where the pointer stands at the start; most rows there
// begin with this line and many come back to it.
const std::string kDotLine = Line(1, ".", kDot);
const std::string kEsc = "\xE2\x86\x90";  // an ESC echoed, as its glyph

// Thirty files, F01.TXT to F30.TXT: more than a page of PgDn.
Fixture ThirtyFiles() {
  Fixture files;
  for (int i = 1; i <= 30; ++i) {
    char name[16];
    // The leading zero keeps name order and number order the same. Without it F10.TXT would sort
    // before F2.TXT, and F(n) would no longer be entry n.
    std::snprintf(name, sizeof name, "f%02d.txt", i);
    files.push_back({.path = name});
  }
  return files;
}
// The entry line of file number, which is also its place in the table; the screen shows the name
// in upper case.
std::string F(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "F%02d.TXT", number);
  return Line(number, name, Rest(0));
}
const std::string kThirtyStart = StartOf("C:\\", 1000000, 250000, 30);

// A scan code is run as the character with the same value. Down has scan code 80, which is P in
// ASCII, and Home has 71, which is G. Such a key can therefore start a real command.
TEST(HostKeys, WithoutTheSettingEachKeyIsTwoKeys) {
  // On "." in SINGLE-FILE mode: the 0 runs nothing, the scan code runs its
  // letter (P and Q do nothing on a directory, K, O and ; are no commands).
  auto both = [](const std::string& letter) {
    // The 0 is echoed as a blank and runs nothing, so the entry line is printed again before the
    // second code is echoed. Each row then adds what its letter leads to.
    return kWorkStart + kDotLine + kZeroEcho + kDotLine + letter;
  };
  // Where the letter opens a prompt, the keys go on with ESC to leave it, and after the D of F10
  // with N so that nothing is deleted. Otherwise the closing X would be taken as input to the
  // prompt.
  std::vector<Row> rows = {
      {"Down is 0 and P", kWork, {.keys = kDown + "X", .cwd = "work"}, both("P") + kDotLine},
      {"Up is 0 and H, the hunt",
       kWork,
       {.keys = kUp + "\x1bX", .cwd = "work"},
       both("H") + "\n\r\n\rEnter name of file or wildcard to hunt: " + kDotLine},
      {"Left is 0 and K", kWork, {.keys = kLeft + "X", .cwd = "work"}, both("K") + kDotLine},
      {"Right is 0 and M, the mode change",
       kWork,
       {.keys = kRight + "X", .cwd = "work"},
       both("M MODE = MULTI-FILE") + Line(1, ".", kDot, 'M')},
      {"Home is 0 and G, find again",
       kWork,
       {.keys = kHome + "X", .cwd = "work"},
       both("G") + Line(2, "..", kDot)},
      {"End is 0 and O", kWork, {.keys = kEnd + "X", .cwd = "work"}, both("O") + kDotLine},
      {"PgUp is 0 and I, the invoke",
       kWork,
       {.keys = kPgUp + "\x1bX", .cwd = "work"},
       both("I") + "\n\rEnter program name: " + kDotLine},
      {"PgDn is 0 and Q", kWork, {.keys = kPgDn + "X", .cwd = "work"}, both("Q") + kDotLine},
      {"F1 is 0 and ;", kWork, {.keys = kF1 + "X", .cwd = "work"}, both(";") + kDotLine},
      {"F10 is 0 and D, the delete",
       kWork,
       {.keys = kF10 + "NX", .cwd = "work"},
       both("D") + "\n\r\n\rDelete . (Y/N)? N" + kDotLine},
      {"FILEWARD_KEYS=dos is the same",
       kWork,
       {.keys = kDown + "X", .cwd = "work", .env = {"FILEWARD_KEYS=dos"}},
       both("P") + kDotLine},
      {"FILEWARD_KEYS=dos wins over FILEWARD_PROFILE=host",
       kWork,
       {.keys = kDown + "X", .cwd = "work", .env = {"FILEWARD_PROFILE=host", "FILEWARD_KEYS=dos"}},
       both("P") + kDotLine},
  };
  RunRows(rows);
}

// Down and Up wrap, the page keys do not. Among thirty files PgDn goes from 1 to 22, then stops at
// 30 because 43 is past the end; PgUp goes from 30 to 9 and then stops at 1. A move that stays in
// place still prints the entry line.
TEST(HostKeys, CursorKeysMoveThePointer) {
  // No key is echoed: the entry line of the entry moved to follows the prompt.
  RunRows({
      {"Down and Up go one entry on and back, wrapping as space and B do",
       kWork,
       {.keys = kDown + kDown + kUp + kUp + kUp + kDown + "X", .cwd = "work", .env = {kHostKeys}},
       kWorkStart + kDotLine + Line(2, "..", kDot) + Line(3, "COMMAND.COM", kCommand) +
           Line(2, "..", kDot) + kDotLine + Line(7, "ZETA.BIN", kZeta) + kDotLine},
      {"Home and End go to the first and the last entry, also when there already",
       kWork,
       {.keys = kEnd + kEnd + kHome + kHome + "X", .cwd = "work", .env = {kHostKeys}},
       kWorkStart + kDotLine + Line(7, "ZETA.BIN", kZeta) + Line(7, "ZETA.BIN", kZeta) + kDotLine +
           kDotLine},
      {"PgDn and PgUp move 21 entries and stop at the ends, showing the entry again",
       ThirtyFiles(),
       {.keys = kPgDn + kPgDn + kPgDn + kPgUp + kPgUp + kPgUp + "X", .env = {kHostKeys}},
       kThirtyStart + F(1) + F(22) + F(30) + F(30) + F(9) + F(1) + F(1)},
      {"the keys of the DOS program still work beside them",
       kWork,
       {.keys = kDown + " B\r" + kUp + "X", .cwd = "work", .env = {kHostKeys}},
       kWorkStart + kDotLine + Line(2, "..", kDot) + " " + Line(3, "COMMAND.COM", kCommand) + "B" +
           Line(2, "..", kDot) + "\r" + Line(3, "COMMAND.COM", kCommand) + Line(2, "..", kDot)},
      {"FILEWARD_PROFILE=host turns them on",
       kWork,
       {.keys = kDown + "X", .cwd = "work", .env = {"FILEWARD_PROFILE=host"}},
       kWorkStart + kDotLine + Line(2, "..", kDot)},
  });
}

// F1 prints the status header and the entry line again after the help, because the help has
// replaced the screen. Had F10 not ended the program, the letters after it would be echoed and run
// as commands.
TEST(HostKeys, FunctionKeysHelpAndLeave) {
  RunRows({
      {"F1 shows the help as ? does, without an echo",
       kWork,
       {.keys = kF1 + "X", .cwd = "work", .env = {kHostKeys}},
       kWorkStart + kDotLine + kBanner + "\n\r" + kHelpLines +
           StatusHeader("C:\\WORK", 1000000, 250000, 7) + kDotLine},
      {"F10 leaves as X does: nothing echoed, exit code 1",
       kWork,
       {.keys = " " + kF10 + "these keys are never read", .cwd = "work", .env = {kHostKeys}},
       kWorkStart + kDotLine + " " + Line(2, "..", kDot)},
  });
}

TEST(HostKeys, OtherKeysAreNoKeys) {
  // F1 and F10 are left out because they do have a meaning here. The last sequence is Left with
  // Ctrl held, which carries extra numbers before its final letter.
  std::string others;
  // The sequences follow each other without a gap. If one were read only in part, its tail would
  // count as typed keys, such as the D at the end of the last, and would show up in the output.
  for (const char* k :
       {"\x1b[D", "\x1b[C", "\x1b[2~", "\x1b[3~", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~",
        "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[23~", "\x1b[24~", "\x1b[1;5D"})
    others += k;
  // Stands where the entry line would be when no file matches. The six moves add nothing after it,
  // so the help of F1 follows directly.
  const std::string none = "\n\rNo files.";
  RunRows({
      {"Left, Right, Insert, Delete and F2 to F12 show nothing and run nothing",
       kWork,
       {.keys = others + " " + others + "X", .cwd = "work", .env = {kHostKeys}},
       kWorkStart + kDotLine + " " + Line(2, "..", kDot)},
      {"with an empty table the moves are no keys either; F1 still shows the help",
       {{.path = "keep.txt", .size = 1}},
       {.args = {"C:\\", "*.XYZ"},
        .keys = kDown + kUp + kHome + kEnd + kPgDn + kPgUp + kF1 + "X",
        .env = {kHostKeys}},
       StartOf("C:\\", 1000000, 250000, 0) + none + kBanner + "\n\r" + kHelpLines +
           StatusHeader("C:\\", 1000000, 250000, 0) + none},
  });
}

// With the setting, the letters around the cursor keys join up to REA, which finds README.TXT.
// Without it, Up puts a 0 and an H into the name: both are echoed, but the search uses only RE. At
// a Y/N question that 0 is already an answer other than Y, so the file stays and the K after it
// runs as a command.
TEST(HostKeys, PromptsAndQuestionsPassThemOver) {
  const std::string find = "F\n\r\n\rFile to find or wildcard:  ";
  const std::string readme = Line(5, "README.TXT", kReadme);
  RunRows({
      {"a name typed with cursor keys among its letters",
       kWork,
       {.keys = "F" + kLeft + "re" + kUp + kF1 + "a" + kHome + "\rX",
        .cwd = "work",
        .env = {kHostKeys}},
       kWorkStart + kDotLine + find + "REA\n\r\n\r" + readme},
      {"without the setting they are typed as their two codes (the name ends at the 0)",
       kWork,
       {.keys = "Fre" + kUp + "a\rX", .cwd = "work"},
       kWorkStart + kDotLine + find + "RE" + kZeroEcho + "HA" + "\n\r\n\r" + readme},
      {"a Y/N question waits for its answer past them",
       kWork,
       {.keys = "    D" + kDown + kF10 + kLeft + "NX", .cwd = "work", .env = {kHostKeys}},
       kWorkStart + kDotLine + " " + Line(2, "..", kDot) + " " + Line(3, "COMMAND.COM", kCommand) +
           " " + Line(4, "HIDDEN.SYS", kHidden) + " " + readme +
           "D\n\r\n\rDelete README.TXT (Y/N)? N" + readme,
       1,
       {{.path = "work/readme.txt", .kind = FileCheck::kFile}}},
      {"without the setting the question takes the 0 as its answer",
       kWork,
       {.keys = "    D" + kLeft + "X", .cwd = "work"},
       kWorkStart + kDotLine + " " + Line(2, "..", kDot) + " " + Line(3, "COMMAND.COM", kCommand) +
           " " + Line(4, "HIDDEN.SYS", kHidden) + " " + readme +
           "D\n\r\n\rDelete README.TXT (Y/N)? " + kZeroEcho + readme + "K" + readme},
      {"ESC after them still leaves the prompt",
       kWork,
       {.keys = "F" + kDown + "\x1b" + "X", .cwd = "work", .env = {kHostKeys}},
       kWorkStart + kDotLine + find + "\n\r\n\r" + kDotLine},
  });
}

TEST(HostKeys, TheViewersPageWaitPassesThemOver) {
  // text is the file's content; page and next are the same rows as the console receives them,
  // divided where the viewer stops after its first 21 lines.
  std::string text, page, next;
  for (int i = 1; i <= 25; ++i) {
    char row[16];
    std::snprintf(row, sizeof row, "row %02d\n", i);
    text += row;
    (i <= 21 ? page : next) += AsWritten(row);
  }
  // Each row is 7 bytes with its newline, so the size shown is 25 * 7 = 175.
  const std::string line = Line(1, "T.TXT", FileRest(text.size()));
  const std::string start = StartOf("C:\\", 1000000, 250000, 1) + line + "V" + kViewHelp + page;
  RunRows({
      {"ESC after them ends the view at the first page",
       {{.path = "t.txt", .content = text}},
       {.keys = "V" + kDown + kPgDn + kF10 + kLeft + "\x1bX", .env = {kHostKeys}},
       start + line},
      {"without the setting each of the two codes shows one more line",
       {{.path = "t.txt", .content = text}},
       {.keys = "V" + kDown + "\x1bX"},
       start + next.substr(0, 2 * AsWritten("row 22\n").size()) + line},
  });
}

// The value is refused before anything is drawn: the screen output is empty, the X is not needed,
// and the exit code is 3 instead of the 1 that X gives.
TEST(HostKeys, AnUnknownValueEndsTheStart) {
  RunRows({
      {"FILEWARD_KEYS=arrows",
       kWork,
       {.keys = "X", .cwd = "work", .env = {"FILEWARD_KEYS=arrows"}},
       "",
       3,
       {},
       {},
       "fileward: FILEWARD_KEYS: 'arrows' is not host or dos (leave it unset for dos)\n"},
  });
}

}  // namespace
}  // namespace fw_test
