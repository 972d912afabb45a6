// Transcripts of the Q command: the keys typed, everything written, and the files
// on disk afterwards.
#include <gtest/gtest.h>

#include <string>

#include "routine_rows.h"
#include "transcript/browse_rows.h"

namespace fw_test {
namespace {

// Replays keystrokes against a small directory and compares the whole console transcript, then the
// files on disk. The one-line helpers each build one piece of screen text, and a row's expected
// output is those pieces joined in the order in which the keys produce them. An entry is drawn
// again after a command, so most transcripts end with the line the pointer rests on. The first
// test works on the entry at the pointer, the second on tagged or untagged files in MULTI-FILE
// mode.
const std::string kDir = kDirRest;

// C:\W holds ., .., ABC.TXT, HELLO.TQT (a squeezed HELLO.TXT) and PLAIN.TXT.
const std::string kHello = Squeezed("hello", "HELLO.TXT");
// The extra files are added after the fixed ones, and each raises the count that Start must be
// given: with HELLO.TXT added, the row uses Start(6) instead of Start(5).
Fixture Work(Fixture more = {}) {
  Fixture f = {{.path = "w/"},
               {.path = "w/abc.txt", .content = "abc"},
               {.path = "w/hello.tqt", .content = kHello},
               {.path = "w/plain.txt", .content = "plain"}};
  f.insert(f.end(), more.begin(), more.end());
  return f;
}
// The count includes . and .., so three files give 5. Size and free space match the drives setting
// of the first row; rows without that setting expect the same figures.
std::string Start(int count) { return StartOf("C:\\W", 1000000, 250000, count); }
// The first 3 is the place in the listing, the second the length of "abc". The place is fixed, so
// a fixture with a name listed earlier needs its own Line call.
std::string Abc(char mode = 'S', char mark = ' ') {
  return Line(3, "ABC.TXT", Rest(3), mode, mark);
}
std::string Hello(char mode = 'S', char mark = ' ') {
  return Line(4, "HELLO.TQT", Rest(static_cast<int>(kHello.size())), mode, mark);
}
// Both fives are coincidence: fifth entry, and five bytes in "plain". An added file listed before
// PLAIN.TXT would move the entry and make this line wrong.
std::string Plain(char mode = 'S', char mark = ' ') {
  return Line(5, "PLAIN.TXT", Rest(5), mode, mark);
}
std::string Dot(char mode = 'S') { return Line(1, ".", kDir, mode); }
std::string DotDot(char mode = 'S') { return Line(2, "..", kDir, mode); }

// "Q", the question, the key, the directory question, the typed directory.
std::string Ask(char key, const std::string& dir) {
  // The key is given as echoed, in upper case: the row that types r expects Ask('R'). An unknown
  // key gets no echo and no directory question, so that row spells out its text instead of calling
  // this.
  return std::string("Q\n\r\n\rSqueeze, Unsqueeze, or Reverse file (S/U/R)? ") + key +
         "\n\rOutput file(s) to what drive\\dir: " + dir + "\n\r\n\r";
}
// The answer is also the upper-case echo, t giving T. Unlike at the first question, a wrong answer
// is echoed too: x appears as X before the command ends.
std::string Select(const char* word, char answer) {
  return std::string("\n\r\n\r") + word + " tagged or untagged files (T/U)? " + answer + "\n\r";
}
// The total is the running sum of bytes tagged so far, padded to seven places, so 3 is written
// after six spaces. Even the longest 64-bit number needs only 33 bytes with the terminator.
std::string Tagged(long total) {
  char buf[48];
  std::snprintf(buf, sizeof buf, " (Tag file=%7ld)", total);
  return buf;
}

TEST(QCommand, SingleFile) {
  // Two leading spaces move the pointer from . to ABC.TXT, three to HELLO.TQT. The 1 after the
  // transcript is expected for successes as well as failures, so only the text and the files tell
  // them apart. In the close faults the input is the first close and the output the second, hence
  // 2+. A squeeze whose output fails to close loses that output, while an unsqueeze keeps it and
  // adds the message after its line.
  RunRows({
      {"S squeezes the entry at the pointer into the typed directory",
       Work(),
       {.keys = "  QS.\rX", .cwd = "w", .drives = "C={root}:size=1000000:free=250000"},
       Start(5) + Dot() + " " + DotDot() + " " + Abc() + Ask('S', ".") +
           SqLine("ABC.TXT", "ABC.TQT") + Abc(),
       1,
       {{.path = "w/abc.tqt", .content = Squeezed("abc", "ABC.TXT")}}},
      {"S on a name that marks a squeezed file is refused",
       Work(),
       {.keys = "   QS.\rX", .cwd = "w"},
       Start(5) + Dot() + " " + DotDot() + " " + Abc() + " " + Hello() + Ask('S', ".") +
           Msg("File is already squeezed or the filename must be changed.") + Hello(),
       1},
      {"R on a plain name squeezes it",
       Work(),
       {.keys = "  Qr.\rX", .cwd = "w"},
       Start(5) + Dot() + " " + DotDot() + " " + Abc() + Ask('R', ".") +
           SqLine("ABC.TXT", "ABC.TQT") + Abc(),
       1,
       {{.path = "w/abc.tqt", .content = Squeezed("abc", "ABC.TXT")}}},
      {"R on a squeezed name unsqueezes it, overwriting an existing output",
       Work({{.path = "w/hello.txt", .content = "old text"}}),
       {.keys = "   QRC:\\W\rX", .cwd = "w"},
       Start(6) + Dot() + " " + DotDot() + " " + Abc() + " " + Hello() + Ask('R', "C:\\W") +
           UsqLine("HELLO.TQT", "HELLO.TXT") + Hello(),
       1,
       {{.path = "w/hello.txt", .content = "hello"}}},
      {"a failed close of the squeezed output: no done., the output deleted",
       Work(),
       {.keys = "  QS.\rX", .cwd = "w", .faults = "close:2+:ENOSPC"},
       Start(5) + Dot() + " " + DotDot() + " " + Abc() + Ask('S', ".") +
           "\n\rSQ: ABC.TXT  -->  ABC.TQT, scanning, analyzing, squeezing, " +
           Msg("Create or write error. Cannot squeeze file.") + Abc(),
       1,
       {{.path = "w/abc.tqt", .exists = false}, {.path = "w/abc.txt", .content = "abc"}}},
      {"a failed close of the unsqueezed output: Disk is Full., the output kept",
       Work(),
       {.keys = "   QR.\rX", .cwd = "w", .faults = "close:2+:EDQUOT"},
       Start(5) + Dot() + " " + DotDot() + " " + Abc() + " " + Hello() + Ask('R', ".") +
           UsqLine("HELLO.TQT", "HELLO.TXT") + Msg("Disk is Full.") + Hello(),
       1,
       {{.path = "w/hello.txt", .content = "hello"}}},
      {"a key other than S, U or R ends the command silently",
       Work(),
       {.keys = "  QxX", .cwd = "w"},
       Start(5) + Dot() + " " + DotDot() + " " + Abc() +
           "Q\n\r\n\rSqueeze, Unsqueeze, or Reverse file (S/U/R)? " + Abc(),
       1},
      {"Q on a directory in SINGLE-FILE mode is echoed and does nothing",
       Work(),
       {.keys = "Q X", .cwd = "w"},
       Start(5) + Dot() + "Q" + Dot() + " " + DotDot(),
       1},
      {"an empty output directory ends the command",
       Work(),
       {.keys = "  QU\rX", .cwd = "w"},
       Start(5) + Dot() + " " + DotDot() + " " + Abc() + Ask('U', "") + Abc(),
       1},
  });
}

TEST(QCommand, MultiFile) {
  const std::string bad_crc = [] {
    std::string s = Squeezed("bad", "BAD.TXT");
    // Bytes 2 and 3 hold the stored checksum, low byte first, right after the two-byte mark. The
    // bytes of "bad" add up to 98 + 97 + 100 = 295, so zero cannot match. The codes stay intact,
    // which is why the row still expects BAD.TXT to contain "bad".
    s[2] = s[3] = 0;
    return s;
  }();
  // In MULTI-FILE mode: tag ABC.TXT and HELLO.TQT with + (the pointer moves on).
  const std::string mode = "M MODE = MULTI-FILE";
  // Follows the keys "M  ++": M redraws the first entry in the new mode, two spaces reach ABC.TXT,
  // and each + writes the new total before the next entry. The pointer therefore ends on
  // PLAIN.TXT, which is drawn again after the command.
  const std::string tag_two = Start(5) + Dot() + mode + Dot('M') + " " + DotDot('M') + " " +
                              Abc('M') + "+" + Tagged(3) + Hello('M') + "+" +
                              Tagged(3 + static_cast<long>(kHello.size())) + Plain('M');
  // A file of the wrong kind only produces a message and the run goes on, but a checksum error
  // stops it, so HELLO.TXT must not exist there. In that row the second + tags the last entry and
  // the pointer wraps round to the first.
  RunRows({
      {"U on the tagged files: a file that is not squeezed is passed, the next is done",
       Work(),
       {.keys = "M  ++QU.\rTX", .cwd = "w"},
       tag_two + Ask('U', ".") + Select("UNSQUEEZE", 'T') + Msg("ABC.TXT is not a squeezed file.") +
           UsqLine("HELLO.TQT", "HELLO.TXT") + Plain('M'),
       1,
       {{.path = "w/hello.txt", .content = "hello"}}},
      {"S on the tagged files, one already squeezed",
       Work(),
       {.keys = "M  ++QS.\rtX", .cwd = "w"},
       tag_two + Ask('S', ".") + Select("SQUEEZE", 'T') + SqLine("ABC.TXT", "ABC.TQT") +
           Msg("File is already squeezed or the filename must be changed.") + Plain('M'),
       1,
       {{.path = "w/abc.tqt", .content = Squeezed("abc", "ABC.TXT")}}},
      {"REVERSE on the tagged files goes both ways",
       Work(),
       {.keys = "M  ++QR.\rTX", .cwd = "w"},
       tag_two + Ask('R', ".") + Select("REVERSE", 'T') + SqLine("ABC.TXT", "ABC.TQT") +
           UsqLine("HELLO.TQT", "HELLO.TXT") + Plain('M'),
       1,
       {{.path = "w/abc.tqt", .content = Squeezed("abc", "ABC.TXT")},
        {.path = "w/hello.txt", .content = "hello"}}},
      {"a stop ends the run: the file after a checksum error is not handled",
       Fixture{{.path = "w/"},
               {.path = "w/bad.tqt", .content = bad_crc},
               {.path = "w/hello.tqt", .content = kHello}},
       {.keys = "M  ++QU.\rTX", .cwd = "w"},
       Start(4) + Dot() + mode + Dot('M') + " " + DotDot('M') + " " +
           Line(3, "BAD.TQT", Rest(static_cast<int>(bad_crc.size())), 'M') + "+" +
           Tagged(static_cast<long>(bad_crc.size())) +
           Line(4, "HELLO.TQT", Rest(static_cast<int>(kHello.size())), 'M') + "+" +
           Tagged(static_cast<long>(bad_crc.size() + kHello.size())) + Dot('M') + Ask('U', ".") +
           Select("UNSQUEEZE", 'T') + UsqLine("BAD.TQT", "BAD.TXT") +
           Msg("There was a CRC error. The unsqueezed file may be damaged.") + Dot('M'),
       1,
       {{.path = "w/bad.txt", .content = "bad"}, {.path = "w/hello.txt", .exists = false}}},
      {"untagged entries: the first directory cannot be opened, the disk-change re-read stops",
       Work(),
       {.keys = "MQS.\rUX", .cwd = "w"},
       Start(5) + Dot() + mode + Dot('M') + Ask('S', ".") + Select("SQUEEZE", 'U') +
           Msg("You have changed diskettes.. Re-reading directory..") + kReadingDirectory +
           StatusHeader("C:\\W", 1000000, 250000, 5) + Dot('M'),
       1,
       {{.path = "w/abc.tqt", .exists = false}}},
      {"no answer to the selection prompt ends the command",
       Work(),
       {.keys = "MQS.\rxX", .cwd = "w"},
       Start(5) + Dot() + mode + Dot('M') + Ask('S', ".") + Select("SQUEEZE", 'X') + Dot('M'),
       1},
  });
}

}  // namespace
}  // namespace fw_test
