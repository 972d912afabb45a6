// Transcripts of browsing: start-up, help, entry lines, navigation, the empty
// table, sorting, tags and the mode, start paths and masks, and the end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transcript/browse_rows.h"

namespace fw_test {
namespace {

// Runs the program on a small directory tree with a string of keys and compares its whole output
// with a transcript built from the harness's screen pieces. Each row gives RunRows a name, a
// fixture, a run and the expected text, which opens with the start screen and, if there are
// entries, the first entry's line. A command then adds its echo, what it prints and the line of
// the entry at the pointer, even when it changed nothing. The closing X adds no text, so a row may
// also just run out of keys.
TEST(BrowseScreens, StartUpHelpAndEnd) {
  RunRows({
      {"X as the first key ends at once, not echoed",
       kWork,
       {.keys = "X", .cwd = "work"},
       kWorkStart + Line(1, ".", kDot)},
      {"lower-case x ends too",
       kWork,
       {.keys = "x", .cwd = "work"},
       kWorkStart + Line(1, ".", kDot)},
      {"the end of the keys ends as X does",
       kWork,
       {.keys = "", .cwd = "work"},
       kWorkStart + Line(1, ".", kDot)},
      {"help screen ends with the status header",
       kWork,
       {.keys = "?X", .cwd = "work"},
       kWorkStart + Line(1, ".", kDot) + "?" + kBanner + "\n\r" + kHelpLines +
           StatusHeader("C:\\WORK", 1000000, 250000, 7) + Line(1, ".", kDot)},
  });
}

// The first row visits entries 1 to 7, wraps to 1 and stops on 3: nine keys, so nine lines after
// the start screen. The clock texts differ from a usual 12-hour clock: noon is 12:00a, midnight
// 0:00a, and 13:05 becomes 1:05p. Sizes are padded to six places but never cut, so 2000000 and
// 5000000000 widen the column.
TEST(BrowseScreens, EntryLinesAndNavigation) {
  RunRows({
      {"space and Enter go forward, every entry line in turn, then wrap",
       kWork,
       {.keys = "  \r   \r \rX", .cwd = "work"},
       kWorkStart + Line(1, ".", kDot) + " " + Line(2, "..", kDot) + " " +
           Line(3, "COMMAND.COM", kCommand) + "\r" + Line(4, "HIDDEN.SYS", kHidden) + " " +
           Line(5, "README.TXT", kReadme) + " " + Line(6, "SUB", kSub) + " " +
           Line(7, "ZETA.BIN", kZeta) + "\r" + Line(1, ".", kDot) + " " + Line(2, "..", kDot) +
           "\r" + Line(3, "COMMAND.COM", kCommand)},
      {"B on the first entry goes to the last",
       kWork,
       {.keys = "BBbX", .cwd = "work"},
       kWorkStart + Line(1, ".", kDot) + "B" + Line(7, "ZETA.BIN", kZeta) + "B" +
           Line(6, "SUB", kSub) + "B" + Line(5, "README.TXT", kReadme)},
      {"one entry: both directions stay on it",
       {{.path = "only.txt", .size = 5, .mtime = "2001-02-03 04:05:06"}},
       {.keys = "B \rX"},
       StartOf("C:\\", 1000000, 250000, 1) +
           Line(1, "ONLY.TXT", "Feb  3,2001  4:05a [ARC] (     5)") + "B" +
           Line(1, "ONLY.TXT", "Feb  3,2001  4:05a [ARC] (     5)") + " " +
           Line(1, "ONLY.TXT", "Feb  3,2001  4:05a [ARC] (     5)") + "\r" +
           Line(1, "ONLY.TXT", "Feb  3,2001  4:05a [ARC] (     5)")},
      {"dates out of range, attribute texts, a 5 GB size",
       {{.path = "a", .mtime = "1979-06-01 00:00:00"},  // clamped to 1980-01-01
        {.path = "b", .mtime = "1999-12-31 12:00:00", .dos_attr = 0x00},
        {.path = "c", .mtime = "1999-12-31 13:05:00", .dos_attr = 0x20, .read_only = true},
        {.path = "d", .size = 5000000000ull, .mtime = "2000-01-01 00:00:00"}},
       {.keys = "   X"},
       StartOf("C:\\", 1000000, 250000, 4) + Line(1, "A", "Jan  1,1980  0:00a [ARC] (     0)") +
           " " + Line(2, "B", "Dec 31,1999 12:00a [...] (     0)") + " " +
           Line(3, "C", "Dec 31,1999  1:05p [R..] (     0)") + " " +
           Line(4, "D", "Jan  1,2000  0:00a [ARC] (5000000000)")},
      {"lower-case keys and keys that run nothing are echoed",
       kWork,
       {.keys = "b\x03"
                "kX",
        .cwd = "work"},
       kWorkStart + Line(1, ".", kDot) + "B" + Line(7, "ZETA.BIN", kZeta) +
           "\xE2\x99\xA5" /* Ctrl-C echoed as its glyph */ + Line(7, "ZETA.BIN", kZeta) + "K" +
           Line(7, "ZETA.BIN", kZeta)},
  });
}

TEST(BrowseScreens, EmptyTable) {
  // Takes the place of the entry line after every command while the table is empty. The mask *.XYZ
  // makes it empty although keep.txt exists, so the start screen counts 0 entries.
  const std::string none = "\n\rNo files.";
  RunRows({
      {"only I L M ? S * . are answered; the others are echoed",
       {{.path = "keep.txt", .size = 1}},
       {.args = {"C:\\", "*.XYZ"}, .keys = "B \rVT+/AM?X"},
       StartOf("C:\\", 1000000, 250000, 0) + none + "B" + none + " " + none + "\r" + none + "V" +
           none + "T" + none + "+" + none + "/" + none + "A" + none + "M MODE = MULTI-FILE" + none +
           "?" + kBanner + "\n\r" + kHelpLines + StatusHeader("C:\\", 1000000, 250000, 0) + none},
  });
}

TEST(BrowseScreens, KeysThatDoNotApply) {
  const std::string none = "\n\rNo files.";
  std::string echoed;
  // One echo and one "No files." for each key. The string must stay equal to the start of the keys
  // in the first row below, because the two are matched one by one.
  for (char key : std::string("FGHZ\\DUW-CEPQRY")) echoed += std::string(1, key) + none;
  const std::string dot = Line(1, ".", kDot);
  // In the second row the M key is the turning point: before it the six keys only repeat the line,
  // after it the lines carry 'M', C asks for a target that ESC abandons, and E gets as far as
  // refusing the name. The key literal is split after \x1b because the E that follows is a hex
  // digit and would be read into the escape.
  RunRows({
      {"with an empty table the other commands are echoed; S, * and I still run",
       {{.path = "keep.txt", .size = 1}},
       {.args = {"C:\\", "*.XYZ"}, .keys = "FGHZ\\DUW-CEPQRYS5*\x1bI\x1bX"},
       StartOf("C:\\", 1000000, 250000, 0) + none + echoed + "S\n\rFree space for which drive: 5" +
           none + "*\n\r\n\rCURRENT PATH: \n\rEnter new path: " + none +
           "I\n\rEnter program name: " + none},
      {"on a directory in SINGLE-FILE mode C E P Q R Y do nothing; in MULTI-FILE mode they act",
       kWork,
       {.keys = "CEPQRYMC\x1b"
                "E",
        .cwd = "work"},
       kWorkStart + dot + "C" + dot + "E" + dot + "P" + dot + "Q" + dot + "R" + dot + "Y" + dot +
           "M MODE = MULTI-FILE" + Line(1, ".", kDot, 'M') + "C\n\r\n\rCopy to what drive\\dir? " +
           Line(1, ".", kDot, 'M') + "E" +
           Msg("Only '.BAT','.COM', and '.EXE' files may be executed.") + Line(1, ".", kDot, 'M')},
  });
}

}  // namespace
}  // namespace fw_test
