// Transcripts of the sort command, tagging by pointer and by wildcard with the
// running total, and the mode command.

#include <gtest/gtest.h>

#include <string>

#include "transcript/browse_rows.h"

namespace fw_test {
namespace {

// The expected text adds each accepted answer in upper case after its prompt, even when the key
// was lower case. A refused answer adds nothing.
const std::string kSortAsk = "\n\r\n\rSort by Name,Date,or Size (N/D/S)? ";
const std::string kOrderAsk = "\n\rAscending or Descending (A/D)? ";
// Printed only after two valid answers, so its absence from a row shows that no sort took place.
const std::string kSorting = "\n\rSorting files.\n\r";

TEST(SortScreens, SortCommand) {
  const std::string first = kWorkStart + Line(1, ".", kDot);
  // Each blank in the keys steps one entry on, so six of them after the sort walk all seven
  // entries and show the new order. By size, the files run 2000000, 1024, 300 and 10, with the
  // directories after them. The rows with a refused answer first step to entry 3 and then expect
  // entry 4 after one more blank, which proves that pointer and order were left alone. The last
  // row starts from entry 4 and must end on entry 1.
  RunRows({
      {"by size, descending: dot entries last, '..' before '.'",
       kWork,
       {.keys = "/SD      X", .cwd = "work"},
       first + "/" + kSortAsk + "S" + kOrderAsk + "D" + kSorting + Line(1, "ZETA.BIN", kZeta) +
           " " + Line(2, "COMMAND.COM", kCommand) + " " + Line(3, "README.TXT", kReadme) + " " +
           Line(4, "HIDDEN.SYS", kHidden) + " " + Line(5, "SUB", kSub) + " " + Line(6, "..", kDot) +
           " " + Line(7, ".", kDot)},
      {"by date, ascending (lower-case answers): dot entries first",
       kWork,
       {.keys = "/da      X", .cwd = "work"},
       first + "/" + kSortAsk + "D" + kOrderAsk + "A" + kSorting + Line(1, ".", kDot) + " " +
           Line(2, "..", kDot) + " " + Line(3, "HIDDEN.SYS", kHidden) + " " +
           Line(4, "COMMAND.COM", kCommand) + " " + Line(5, "README.TXT", kReadme) + " " +
           Line(6, "SUB", kSub) + " " + Line(7, "ZETA.BIN", kZeta)},
      {"by name, descending",
       kWork,
       {.keys = "/nd X", .cwd = "work"},
       first + "/" + kSortAsk + "N" + kOrderAsk + "D" + kSorting + Line(1, "ZETA.BIN", kZeta) +
           " " + Line(2, "SUB", kSub)},
      {"an invalid first answer ends it: nothing echoed, pointer kept",
       kWork,
       {.keys = "  /Q X", .cwd = "work"},
       first + " " + Line(2, "..", kDot) + " " + Line(3, "COMMAND.COM", kCommand) + "/" + kSortAsk +
           Line(3, "COMMAND.COM", kCommand) + " " + Line(4, "HIDDEN.SYS", kHidden)},
      {"an invalid second answer ends it and forgets the first",
       kWork,
       {.keys = "  /SZ X", .cwd = "work"},
       first + " " + Line(2, "..", kDot) + " " + Line(3, "COMMAND.COM", kCommand) + "/" + kSortAsk +
           "S" + kOrderAsk + Line(3, "COMMAND.COM", kCommand) + " " +
           Line(4, "HIDDEN.SYS", kHidden)},
      {"a completed sort puts the pointer on the first entry, order unchanged",
       kWork,
       {.keys = "   /NAX", .cwd = "work"},
       first + " " + Line(2, "..", kDot) + " " + Line(3, "COMMAND.COM", kCommand) + " " +
           Line(4, "HIDDEN.SYS", kHidden) + "/" + kSortAsk + "N" + kOrderAsk + "A" + kSorting +
           Line(1, ".", kDot)},
  });
}

TEST(TagScreens, TagAtPointer) {
  const std::string first = kWorkStart + Line(1, ".", kDot);
  // The first two + keys fall on "." and "..", so they step on without a total. The third tags
  // COMMAND.COM and shows 1024. B goes back to it, the first - brings the total to 0, and the
  // second falls on the untagged HIDDEN.SYS and only steps on. In the second row B on the first
  // entry wraps to the last, and + there wraps forward again.
  RunRows({
      {"+ passes over directories, tags files and steps on; - untags",
       kWork,
       {.keys = "+++B--X", .cwd = "work"},
       first + "+" + Line(2, "..", kDot) + "+" + Line(3, "COMMAND.COM", kCommand) +
           "+ (Tag file=   1024)" + Line(4, "HIDDEN.SYS", kHidden) + "B" +
           Line(3, "COMMAND.COM", kCommand, 'S', '*') + "- (Tag file=      0)" +
           Line(4, "HIDDEN.SYS", kHidden) + "-" + Line(5, "README.TXT", kReadme)},
      {"+ on the last entry tags it and goes to the first",
       kWork,
       {.keys = "B+BX", .cwd = "work"},
       first + "B" + Line(7, "ZETA.BIN", kZeta) + "+ (Tag file=2000000)" + Line(1, ".", kDot) +
           "B" + Line(7, "ZETA.BIN", kZeta, 'S', '*')},
  });
}

TEST(TagScreens, TagByWildcard) {
  const std::string first = kWorkStart + Line(1, ".", kDot);
  // Two files of 1,500,000,000 bytes add up to 3,000,000,000, which is more than a signed 32-bit
  // number holds (2,147,483,647) and three digits wider than the seven-column field. The one-byte
  // file must stay out of the *.DAT total.
  const Fixture big = {
      {.path = "big1.dat", .size = 1500000000, .mtime = "2020-01-01 00:00:00"},
      {.path = "big2.dat", .size = 1500000000, .mtime = "2020-01-01 00:00:00"},
      {.path = "small", .size = 1, .mtime = "2020-01-01 00:00:00"},
  };
  // One text serves both big files, since they share size and date.
  const std::string big1 = "Jan  1,2020  0:00a [ARC] (1500000000)";
  // The running totals are 1024, 1034, 1334 and 2001334; entry 6 is missing because SUB is a
  // directory. Untagging README.TXT takes off its 300 bytes and leaves 2001034. Each entry is
  // drawn before its tag changes, so lines have no '*' while tagging and still have it while
  // untagging. Afterwards the line at the pointer is drawn again with its new mark. An answer that
  // matches nothing, an empty one and ESC all bring back just that line, without a total.
  RunRows({
      {"T *.* tags every file and no directory, showing each with the total",
       kWork,
       {.keys = "  t*.*\rX", .cwd = "work"},
       first + " " + Line(2, "..", kDot) + " " + Line(3, "COMMAND.COM", kCommand) + "T" +
           "\n\r\n\rTag what files: *.*" + Line(3, "COMMAND.COM", kCommand) +
           " (Tag file=   1024)" + Line(4, "HIDDEN.SYS", kHidden) + " (Tag file=   1034)" +
           Line(5, "README.TXT", kReadme) + " (Tag file=   1334)" + Line(7, "ZETA.BIN", kZeta) +
           " (Tag file=2001334)" + "\n\r" + Line(3, "COMMAND.COM", kCommand, 'S', '*')},
      {"U by name, U matching nothing, an empty answer, ESC",
       kWork,
       {.keys = "T*.*\rUreadme.txt\rU*.ZZZ\rT\rTab\x1b", .cwd = "work"},
       first + "T\n\r\n\rTag what files: *.*" + Line(3, "COMMAND.COM", kCommand) +
           " (Tag file=   1024)" + Line(4, "HIDDEN.SYS", kHidden) + " (Tag file=   1034)" +
           Line(5, "README.TXT", kReadme) + " (Tag file=   1334)" + Line(7, "ZETA.BIN", kZeta) +
           " (Tag file=2001334)\n\r" + Line(1, ".", kDot) +
           "U\n\r\n\rUntag what files: README.TXT" + Line(5, "README.TXT", kReadme, 'S', '*') +
           " (Tag file=2001034)\n\r" + Line(1, ".", kDot) + "U\n\r\n\rUntag what files: *.ZZZ\n\r" +
           Line(1, ".", kDot) + "T\n\r\n\rTag what files: \n\r" + Line(1, ".", kDot) +
           "T\n\r\n\rTag what files: AB\n\r" + Line(1, ".", kDot)},
      {"a tag total above 2 GB and wider than its field is shown in full",
       big,
       {.keys = "T*.DAT\rX"},
       StartOf("C:\\", 1000000, 250000, 3) + Line(1, "BIG1.DAT", big1) +
           "T\n\r\n\rTag what files: *.DAT" + Line(1, "BIG1.DAT", big1) + " (Tag file=1500000000)" +
           Line(2, "BIG2.DAT", big1) + " (Tag file=3000000000)\n\r" +
           Line(1, "BIG1.DAT", big1, 'S', '*')},
      {"A with nothing marked as copied prints nothing",
       big,
       {.keys = "+AX"},
       StartOf("C:\\", 1000000, 250000, 3) + Line(1, "BIG1.DAT", big1) + "+ (Tag file=1500000000)" +
           Line(2, "BIG2.DAT", big1) + "A" + Line(2, "BIG2.DAT", big1)},
  });
}

TEST(TagScreens, ModeCommand) {
  // The second key is a lower-case m, which must work and be echoed as M. The mode also shows in
  // the entry line, whose letter is M in multi-file mode and S otherwise, so the line is compared
  // after each switch.
  RunRows({
      {"M twice goes to MULTI-FILE and back",
       kWork,
       {.keys = "MmX", .cwd = "work"},
       kWorkStart + Line(1, ".", kDot) + "M MODE = MULTI-FILE" + Line(1, ".", kDot, 'M') +
           "M MODE = SINGLE-FILE" + Line(1, ".", kDot)},
  });
}

}  // namespace
}  // namespace fw_test
