// Many files at once (-j): each squeezed or restored exactly as alone, the
// texts in the order of the files, and the stop rule: no file started after a
// stop, the files already started beside it ended and told of.
#include <gtest/gtest.h>

#include <string>

#include "routine_rows.h"

namespace fw_test {
namespace {

std::string Text(size_t n, unsigned seed) {
  std::string s;
  while (s.size() < n) {
    seed = seed * 1103515245u + 12345u;
    s += "w" + std::to_string(seed >> 20) + ((seed >> 9) % 7 == 0 ? "\n" : " ");
  }
  s.resize(n);
  return s;
}

std::string Binary(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 131 + i / 97) & 0xFF));
  return s;
}

TEST(ManyFiles, AtOnceEachFileComesOutAsAloneItsTextsInOrder) {
  const std::string a = Text(700000, 1), b = Binary(200000), c = Text(30000, 2);
  const std::string crc = Patched(Squeezed("damaged", "BAD.TXT"), 2, {0, 0});
  RunRows({
      {"squeezed four at once: sizes from nothing to many blocks",
       {{.path = "a.txt", .content = a},
        {.path = "empty", .content = ""},
        {.path = "b.bin", .content = b},
        {.path = "one.c", .content = "x"},
        {.path = "c.txt", .content = c},
        {.path = "s.tqt", .content = "already"}},
       {.args = {"--squeeze", "-j", "4", "a.txt", "empty", "b.bin", "s.tqt", "one.c", "c.txt"}},
       SqScriptLine("A.TXT", "A.TQT") + SqScriptLine("EMPTY", "EMPTY.QQQ") +
           SqScriptLine("B.BIN", "B.BQN") +
           ScriptMsg("File is already squeezed or the filename must be changed.") +
           SqScriptLine("ONE.C", "ONE.CQ") + SqScriptLine("C.TXT", "C.TQT"),
       1,
       {{.path = "a.tqt", .content = Squeezed(a, "A.TXT")},
        {.path = "empty.qqq", .content = Squeezed("", "EMPTY")},
        {.path = "b.bqn", .content = Squeezed(b, "B.BIN")},
        {.path = "one.cq", .content = Squeezed("x", "ONE.C")},
        {.path = "c.tqt", .content = Squeezed(c, "C.TXT")}}},
      {"restored three at once, each line in its place; refusals too",
       {{.path = "a.tqt", .content = Squeezed(a, "A.TXT")},
        {.path = "plain.txt", .content = "plain"},
        {.path = "b.bqn", .content = Squeezed(b, "B.BIN")},
        {.path = "c.tqt", .content = Squeezed(c, "C.TXT")}},
       {.args = {"--unsqueeze", "-j3", "a.tqt", "plain.txt", "gone.tqt", "b.bqn", "c.tqt"}},
       UsqScriptLine("A.TQT", "A.TXT") + ScriptMsg("PLAIN.TXT is not a squeezed file.") +
           ScriptMsg("Cannot open GONE.TQT.") + UsqScriptLine("B.BQN", "B.BIN") +
           UsqScriptLine("C.TQT", "C.TXT"),
       1,
       {{.path = "a.txt", .content = a},
        {.path = "b.bin", .content = b},
        {.path = "c.txt", .content = c}}},
      {"files started beside a stop are never cut short: they end and are told of after it",
       {{.path = "a.tqt", .content = Squeezed(a, "A.TXT")},
        {.path = "bad.tqt", .content = crc},
        {.path = "c.tqt", .content = Squeezed(c, "C.TXT")}},
       {.args = {"--unsqueeze", "-j", "8", "a.tqt", "bad.tqt", "c.tqt"}},
       UsqScriptLine("A.TQT", "A.TXT") + UsqScriptLine("BAD.TQT", "BAD.TXT") +
           ScriptMsg("There was a CRC error. The unsqueezed file may be damaged.") +
           UsqScriptLine("C.TQT", "C.TXT"),
       1,
       {{.path = "a.txt", .content = a},
        {.path = "bad.txt", .content = "damaged"},
        {.path = "c.txt", .content = c}}},
      // The stop comes at once; the file beside it takes far longer, so the
      // stop is known before a worker is free for the third file.
      {"no file is started after a stop",
       {{.path = "bad.tqt", .content = crc},
        {.path = "big.tqt", .content = Squeezed(Text(4 << 20, 3), "BIG.TXT")},
        {.path = "c.tqt", .content = Squeezed(c, "C.TXT")},
        {.path = "d.tqt", .content = Squeezed("d", "D.TXT")}},
       {.args = {"--unsqueeze", "-j", "2", "bad.tqt", "big.tqt", "c.tqt", "d.tqt"}},
       UsqScriptLine("BAD.TQT", "BAD.TXT") +
           ScriptMsg("There was a CRC error. The unsqueezed file may be damaged.") +
           UsqScriptLine("BIG.TQT", "BIG.TXT"),
       1,
       {{.path = "big.txt", .content = Text(4 << 20, 3)},
        {.path = "c.txt", .exists = false},
        {.path = "d.txt", .exists = false}}},
      {"two files squeezed to one name are squeezed in turn: the later one's output stays",
       {{.path = "x.h", .content = "first"}, {.path = "x.ho", .content = "second"}},
       {.args = {"--squeeze", "-j", "4", "x.h", "x.ho"}},
       SqScriptLine("X.H", "X.HQ") + SqScriptLine("X.HO", "X.HQ"),
       0,
       {{.path = "x.hq", .content = Squeezed("second", "X.HO")}}},
      // Each file's host calls are counted from the program's own count when
      // the file starts, so a fault fails the same call of every file.
      {"a fault of the test builds fails that call of each file under way",
       {{.path = "a.txt", .content = "a"}, {.path = "b.txt", .content = "b"}},
       {.args = {"--squeeze", "-j", "2", "a.txt", "b.txt"}, .faults = "create:1:EACCES"},
       ScriptMsg("Create or write error. Cannot squeeze file.") +
           ScriptMsg("Create or write error. Cannot squeeze file."),
       1,
       {{.path = "a.tqt", .exists = false}, {.path = "b.tqt", .exists = false}}},
  });
}

}  // namespace
}  // namespace fw_test
