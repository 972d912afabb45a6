// Transcripts of the viewer (V, W): pages and lines, the end of the file, the
// line pieces, tab expansion, the WordStar filter, bytes a terminal would obey,
// and the directory listing of a directory entry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transcript/browse_rows.h"
#include "transcript/view_rows.h"

namespace fw_test {
namespace {

// Both ends are included: Lines(1, 21) is one full page, and Lines(22, 22) a single line.
std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// A row that views the one file F.TXT holding `content` with `keys` after the
// command key, then ESC; `shown` is what appears between the viewer's
// instruction and the entry line after ESC.
Row ViewRow(const char* name, const std::string& content, const std::string& keys,
            const std::string& shown, char command = 'V', const std::string& faults = "") {
  // The size column comes from `content`, so a row may change its text without touching the entry
  // line.
  const std::string line = Line(1, "F.TXT", FileRest(content.size()));
  // The entry line is expected twice, before the command key and after ESC, since viewing does not
  // move the pointer. `shown` is compared as terminal output: its line ends must be "\n\r",
  // written out or made by AsWritten.
  return {name,
          {{.path = "f.txt", .content = content}},
          {.keys = std::string(1, command) + keys + "\x1bX", .faults = faults},
          StartOf("C:\\", 1000000, 250000, 1) + line + command + kViewHelp + shown + line};
}

TEST(ViewerScreens, ViewerPagesAndLines) {
  std::string long_pieces(79, 'a');
  RunRows({
      ViewRow("an empty file: the instruction, then the end at once", "", "", kEndOfFile),
      ViewRow("exactly 21 lines fill the first page; space then shows the end", Lines(1, 21), " ",
              AsWritten(Lines(1, 21)) + kEndOfFile),
      ViewRow("exactly 21 lines; another key also shows the end", Lines(1, 21), "k",
              AsWritten(Lines(1, 21)) + kEndOfFile),
      ViewRow("other keys show one line each; after the end only ESC does anything", Lines(1, 23),
              "kk k\r ",
              AsWritten(Lines(1, 21)) + AsWritten(Lines(22, 22)) + AsWritten(Lines(23, 23)) +
                  kEndOfFile),
      ViewRow("space shows the next 21 lines", Lines(1, 43), " ", AsWritten(Lines(1, 42))),
      ViewRow("a last line without a line feed has no line break before the end", "one\ntwo", "",
              "one\n\rtwo" + kEndOfFile),
      ViewRow("a line of 100 characters comes as 79 and 21", std::string(100, 'a') + "\n", "",
              std::string(79, 'a') + std::string(21, 'a') + "\n\r" + kEndOfFile),
      ViewRow("a line of exactly 79 characters: its line feed is a line of its own",
              std::string(79, 'b') + "\nnext\n", "k",
              std::string(79, 'b') + "\n\rnext\n\r" + kEndOfFile),
      ViewRow("carriage returns only: 79-character pieces run together",
              "first line\rsecond line\rthird line\r" + std::string(60, 'c') + "\r", "",
              "first linesecond linethird line" + std::string(48, 'c') + std::string(12, 'c') +
                  kEndOfFile),
      ViewRow("CR LF line ends show as the console's own", "dos\r\ntext\r\n", "",
              "dos\n\rtext\n\r" + kEndOfFile),
      ViewRow("a Ctrl-Z inside a line ends the piece; one where a line begins ends the file",
              "ab\x1a"
              "cd\n\x1a"
              "never shown\n",
              "", "abcd\n\r" + kEndOfFile),
  });
  // "a\n" and "b\n" are 2 bytes each, the size that the tag total repeats.
  const std::string a = Line(1, "A.TXT", FileRest(2)), b = Line(2, "B.TXT", FileRest(2));
  // "+" tags A.TXT and steps to B.TXT, which V then shows. After ESC the space wraps round to
  // A.TXT, whose "*" proves that the tag survived, and B steps back to B.TXT.
  RunRows({
      {"after viewing, the pointer, the table and the tags are as before",
       {{.path = "a.txt", .content = "a\n"}, {.path = "b.txt", .content = "b\n"}},
       {.keys = "+V\x1b BX"},
       StartOf("C:\\", 1000000, 250000, 2) + a + "+ (Tag file=      2)" + b + "V" + kViewHelp +
           "b\n\r" + kEndOfFile + b + " " + Line(1, "A.TXT", FileRest(2), 'S', '*') + "B" + b},
  });
}

TEST(ViewerScreens, ViewerTabsAndWordStar) {
  // Text after a TAB begins behind 9, 17, 25 and so on columns, so 79 TABs take 9 + 78 * 8 = 633.
  // W clears bit 7 after TABs are expanded: 0xEF becomes 0x6F, "o", but 0x89 becomes 0x09 too late
  // to be expanded and is drawn as a glyph.
  RunRows({
      ViewRow("a TAB at the start puts the text at column 9, as after AB", "\tX\nAB\tCD\n", "",
              std::string(9, ' ') + "X\n\rAB" + std::string(7, ' ') + "CD\n\r" + kEndOfFile),
      ViewRow("TAB stops count in the expanded line", "1234567\tA\t\tB\n", "",
              "1234567  A" + std::string(7, ' ') + std::string(8, ' ') + "B\n\r" + kEndOfFile),
      ViewRow("79 TABs are shown whole, 633 columns", std::string(79, '\t') + "\n", "",
              std::string(633, ' ') + "\n\r" + kEndOfFile),
      ViewRow("V shows bytes with bit 7 as they are (code page 437 glyphs)", "W\xefrd\xae\n", "",
              "W\xe2\x88\xa9rd\xc2\xab\n\r" + kEndOfFile),
      ViewRow("W clears bit 7: a WordStar document shows as plain ASCII", "W\xefrd\xae\n", "",
              "Word.\n\r" + kEndOfFile, 'W'),
      ViewRow("W: a soft return shows as a carriage return; 0x89 is a TAB that stays a glyph",
              "soft\x8d\nA\x89Z\n", "", "soft\r\n\rA\xe2\x97\x8bZ\n\r" + kEndOfFile, 'W'),
      ViewRow("well-formed UTF-8 passes with V", "gr\xc3\xbc\xc3\x9f\n", "",
              "gr\xc3\xbc\xc3\x9f\n\r" + kEndOfFile),
  });
}

TEST(ViewerScreens, ViewerDrawsControlBytesAsGlyphs) {
  // The explicit length 4 keeps the NUL in the content; without it the string would end after "a"
  // and the row would test nothing. The NUL is shown as a blank.
  RunRows({
      ViewRow("ESC, BEL and BS from a file are drawn, never obeyed", "a\x1b[2Jb\x07\x08\n", "",
              "a\xe2\x86\x90[2Jb\xe2\x80\xa2\xe2\x97\x98\n\r" + kEndOfFile),
      ViewRow("a NUL byte does not cut the line", std::string("a\0b\n", 4), "",
              "a b\n\r" + kEndOfFile),
  });
}

TEST(ViewerScreens, ViewerFailures) {
  const std::string line = Line(1, "F.TXT", FileRest(4));
  // Three failures, three outcomes: a failed open re-reads the directory without showing the
  // instruction, EINVAL on a read passes for the end of the file, and EIO leaves the viewer by
  // itself. The first and last rows are spelled out because ViewRow would send an ESC that they do
  // not need.
  RunRows({
      {"a file that cannot be opened: the disk-change recovery",
       {{.path = "f.txt", .content = "abc\n"}},
       {.keys = "VX", .faults = "open:1:EACCES"},
       StartOf("C:\\", 1000000, 250000, 1) + line + "V" + kDiskChanged + kReadingDirectory +
           StatusHeader("C:\\", 1000000, 250000, 1) + line},
      ViewRow("a read that fails counts as the end of the file", "abc\n", "", kEndOfFile, 'V',
              "read:1:EINVAL"),
      {"a read fault abandons the viewer through the critical-error report",
       {{.path = "f.txt", .content = "abc\n"}},
       {.keys = "VX", .faults = "read:1+:EIO"},
       StartOf("C:\\", 1000000, 250000, 1) + line + "V" + kViewHelp +
           Msg("Diskette I/O error. Check disk and try again.") + line},
  });
}

// Ends just before the name of the listed directory, which each row appends with its own line
// break.
const std::string kListHead = "\n\rPress ESC anytime to abort list. .\n\r\n\rDirectory of ";

TEST(ViewerScreens, ViewerListsADirectoryEntry) {
  // A line break precedes every sixth name, so the seventh, ZETA.BIN, starts a new line; six
  // columns of 13 fill 78.
  const std::string work_names = "\n\r" + Column(".") + Column("..") + Column("COMMAND.COM") +
                                 Column("HIDDEN.SYS") + Column("README.TXT") + Column("SUB") +
                                 "\n\r" + Column("ZETA.BIN");
  // In the third row four spaces reach README.TXT, "+" tags it and steps to SUB, and V lists SUB.
  // B is held back until the listing has ended; the "*" it then shows on README.TXT proves that
  // the listing did not replace the table. In the last row the space after the error does the same
  // by finding ZZ.TXT as entry 2.
  RunRows({
      {"V on \".\" lists the current directory",
       kWork,
       {.keys = "VX", .cwd = "work"},
       kWorkStart + Line(1, ".", kDot) + "V" + kListHead + "C:\\WORK\n\r" + kReadingDirectory +
           work_names + "\n\r\n\r" + Line(1, ".", kDot)},
      {"V on \"..\" in C:\\WORK lists the root, named C: without a backslash",
       kWork,
       {.keys = " VX", .cwd = "work"},
       kWorkStart + Line(1, ".", kDot) + " " + Line(2, "..", kDot) + "V" + kListHead + "C:\n\r" +
           kReadingDirectory + "\n\r" + Column("WORK") + "\n\r\n\r" + Line(2, "..", kDot)},
      {"V on a subdirectory lists it; the table, its tags and the pointer stay",
       kWork,
       {.keys = "    +V", .cwd = "work", .keys_when = {{Column("..") + "\n\r\n\r", "B"}}},
       kWorkStart + Line(1, ".", kDot) + " " + Line(2, "..", kDot) + " " +
           Line(3, "COMMAND.COM", kCommand) + " " + Line(4, "HIDDEN.SYS", kHidden) + " " +
           Line(5, "README.TXT", kReadme) + "+ (Tag file=    300)" + Line(6, "SUB", kSub) + "V" +
           kListHead + "C:\\WORK\\SUB\n\r" + kReadingDirectory + "\n\r" + Column(".") +
           Column("..") + "\n\r\n\r" + Line(6, "SUB", kSub) + "B" +
           Line(5, "README.TXT", kReadme, 'S', '*')},
      {"V on SUB of C:\\ lists C:\\SUB; an empty listing shows no names",
       {{.path = "sub/"}, {.path = "sub/inner/"}},
       {.keys = "VX"},
       StartOf("C:\\", 1000000, 250000, 1) + Line(1, "SUB", kDot) + "V" + kListHead +
           "C:\\SUB\n\r" + kReadingDirectory + "\n\r" + Column(".") + Column("..") +
           Column("INNER") + "\n\r\n\r" + Line(1, "SUB", kDot)},
      {"a critical error while the listing reads gives the table back whole",
       {{.path = "sub/"}, {.path = "sub/a"}, {.path = "sub/b"}, {.path = "zz.txt"}},
       {.keys = "V X", .faults = "stat:3+:EIO"},
       StartOf("C:\\", 1000000, 250000, 2) + Line(1, "SUB", kDot) + "V" + kListHead +
           "C:\\SUB\n\r\n\rPlease wait. . . reading in directory. . ." +
           Msg("Diskette I/O error. Check disk and try again.") + Line(1, "SUB", kDot) + " " +
           Line(2, "ZZ.TXT", FileRest(0))},
  });
}

// The listing of BIG (". ", ".." and 300 files): six names a line.
std::string BigNames(int from, int to) {
  // `from` is included and `to` is not, so neighbouring calls such as (0, 138) and (138, 276) join
  // without a gap.
  std::string text;
  for (int n = from; n < to; ++n) {
    // Counted from the start of the whole list, not from `from`; 138 and 276 are multiples of 6,
    // so each part begins with its own line break.
    if (n % 6 == 0) text += "\n\r";
    std::string name = n == 0 ? "." : n == 1 ? ".." : std::to_string(n - 1);
    // `name` still holds just the digits here: n = 2 gives "1" and F0001.TXT, n = 301 gives
    // F0300.TXT. More than four digits would make the count of zeros wrap round.
    if (n > 1) name = "F" + std::string(4 - name.size(), '0') + name + ".TXT";
    text += Column(name);
  }
  return text;
}

TEST(ViewerScreens, ViewerListingPausesAndStops) {
  const std::string pause = "\n\rPress any key to continue list.";
  const std::string line = Line(1, "BIG", kDot);
  const std::string start = StartOf("C:\\", 1000000, 250000, 1) + line + "V" + kListHead +
                            "C:\\BIG\n\r" + kReadingDirectory;
  // Keys are held until their text appears, so they cannot arrive before the pause they answer. In
  // the first case the space ends the pause and "k" is left waiting while names are printed. In
  // the second the ESC waits instead, and the list ends before name 138.
  struct Case {
    const char* name;
    std::vector<KeysWhen> keys_when;
    std::string expected;
  } cases[] = {
      {"a pause after every 138 names; a waiting key other than ESC does not stop it",
       {{"continue list.", " k"}, {"continue list.", "\r"}},
       start + BigNames(0, 138) + pause + "\n\r" + BigNames(138, 276) + pause + "\n\r" +
           BigNames(276, 302) + "\n\r\n\r" + line},
      {"ESC waiting during the list ends it and stays for the loop; the table is as before",
       {{"continue list.", " \x1b "}},
       start + BigNames(0, 138) + pause + "\n\r" + "\n\r\n\r" + line +
           "\xe2\x86\x90" /* the ESC, echoed as its glyph */ + line + " " + line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree({{.path = "big/"}});
    // With "." and ".." these make 302 names: two blocks of 138, which is 23 lines of six, and a
    // rest of 26.
    tree.AddNumberedFiles("big", "f", "txt", 300);
    const RunResult r = RunFileward(tree, {.keys = "V", .keys_when = c.keys_when});
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(SameOutput(c.expected, r.out));
  }
}

}  // namespace
}  // namespace fw_test
