// Squeeze file through the command-line mode: the bytes written, the texts, and
// the create and write failures that end the run and leave no partial output.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

#include "harness/mount_namespace.h"
#include "routine_rows.h"

namespace fw_test {
namespace {

// Runs the squeeze command over prepared files and checks the text, the exit code and what is left
// on disk. Fib and Big make the inputs: one forces the code tree to be rescaled, the other is long
// and hardly shrinks, so that a chosen read or write falls in a known pass or place. Most failures
// are injected by the number of the host call, counted over the run, so the input sizes and fault
// numbers belong together. The last test needs no injection: it fills a real, small file system.
std::string Fib() {  // 17 values, Fibonacci counts, no two equal bytes side by side
  std::vector<int> left;
  // Gives 1, 2, 3, 5 and so on up to 2584, 6763 bytes in all. With the end symbol's single count
  // in front, the series is 1, 1, 2, 3, 5, which makes the most lopsided Huffman tree: 18 symbols,
  // the longest codes 17 bits before any rescaling.
  for (int a = 1, b = 2, i = 0; i < 17; ++i) {
    left.push_back(a);
    const int c = a + b;
    a = b;
    b = c;
  }
  std::string s;
  // Matches no value, so the first pick is free.
  int prev = -1;
  for (;;) {
    // Takes the most frequent value left that differs from the previous byte; on a tie the lower
    // value wins. The text starts "qpqp", as q has 2584 and p 1597. Keeping equal bytes apart
    // matters because the run-length step would turn three or more into a byte, a marker and a
    // count, and the symbol counts would no longer be Fibonacci numbers.
    int best = -1;
    for (int v = 0; v < 17; ++v)
      if (v != prev && left[v] > 0 && (best < 0 || left[v] > left[best])) best = v;
    // Also true if only the previous value were left, which would cut the text short. That cannot
    // happen with these counts: the largest, 2584, is less than half of 6763.
    if (best < 0) return s;
    s.push_back(static_cast<char>('a' + best));
    --left[best];
    prev = best;
  }
}

std::string Big(size_t n) {
  std::string s;
  // Neighbouring bytes differ by 31, or by 32 at every seventh step, so there are no runs to
  // shorten. The pattern repeats after 1792 bytes, in which each even value occurs eight times and
  // each odd value six times. Such even counts leave Huffman coding little to gain, and the output
  // stays close to the input in size.
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 31 + i / 7) & 0xFF));
  return s;
}

TEST(SqueezeFile, Rows) {
  // A failed create and a failed write share this text. They differ in what comes before it: a
  // failed create prints no "SQ:" line at all.
  const std::string fail = ScriptMsg("Create or write error. Cannot squeeze file.");
  // Six blocks of 10,000 bytes, few enough for one host read per pass. The fault read:2 therefore
  // hits the second pass, which is why its row expects the text to reach "squeezing," before the
  // error.
  const std::string big = Big(60000);
  // Squeezed names get a Q as second letter of the extension: TXT gives TQT, ME gives MQ, H gives
  // HQ, and no extension gives QQQ. The empty file's bytes are spelled out with an explicit length
  // of 12, since the literal contains zero bytes: mark, checksum, EMPTY with its terminator, and a
  // node count of 0. The other squeezed results are compared with what SqueezeToMemory makes of
  // the same content and name. A second input in a failure row shows by its missing output that
  // the run ended.
  RunRows({
      {"abc as ABC.TXT gives the documented bytes",
       {{.path = "abc.txt", .content = "abc"}},
       {.args = {"--squeeze", "abc.txt"}},
       SqScriptLine("ABC.TXT", "ABC.TQT"),
       0,
       {{.path = "abc.tqt", .content = Squeezed("abc", "ABC.TXT")}}},
      {"an empty file: the header alone, and the line still ends with done",
       {{.path = "empty", .content = ""}},
       {.args = {"--squeeze", "empty"}},
       SqScriptLine("EMPTY", "EMPTY.QQQ"),
       0,
       {{.path = "empty.qqq", .content = std::string("\x76\xFF\0\0EMPTY\0\0\0", 12)}}},
      {"the seventeen Fibonacci counts rescale four times",
       {{.path = "fib.txt", .content = Fib()}},
       {.args = {"--squeeze", "fib.txt"}},
       "SQ: FIB.TXT  -->  FIB.TQT, scanning, analyzing, rescaling, rescaling, rescaling, "
       "rescaling, squeezing, done.\n",
       0,
       {{.path = "fib.tqt", .content = Squeezed(Fib(), "FIB.TXT")}}},
      {"names that some DOS takes as devices are plain files here, squeezed under their names",
       {{.path = "lpt4.txt", .content = "four"}, {.path = "clock$", .content = "tick"}},
       {.args = {"--squeeze", "lpt4.txt", "clock$"}},
       SqScriptLine("LPT4.TXT", "LPT4.TQT") + SqScriptLine("CLOCK$", "CLOCK$.QQQ"),
       0,
       {{.path = "lpt4.tqt", .content = Squeezed("four", "LPT4.TXT")},
        {.path = "clock$.qqq", .content = Squeezed("tick", "CLOCK$")}}},
      {"several files, each to its squeezed name in the output directory",
       {{.path = "read.me", .content = "read me"},
        {.path = "x.h", .content = "h"},
        {.path = "out/"}},
       {.args = {"--squeeze", "--output", "{root}/out", "read.me", "x.h"}},
       SqScriptLine("READ.ME", "READ.MQ") + SqScriptLine("X.H", "X.HQ"),
       0,
       {{.path = "out/read.mq", .content = Squeezed("read me", "READ.ME")},
        {.path = "out/x.hq", .content = Squeezed("h", "X.H")}}},
      {"a name that already marks a squeezed file is skipped, the run goes on",
       {{.path = "a.tqt", .content = "x"}, {.path = "b.txt", .content = "b"}},
       {.args = {"--squeeze", "a.tqt", "b.txt"}},
       ScriptMsg("File is already squeezed or the filename must be changed.") +
           SqScriptLine("B.TXT", "B.TQT"),
       1,
       {{.path = "b.tqt", .content = Squeezed("b", "B.TXT")}}},
      {"the output cannot be created: the run ends",
       {{.path = "a.txt", .content = "a"}, {.path = "b.txt", .content = "b"}},
       {.args = {"--squeeze", "-j", "1", "a.txt", "b.txt"}, .faults = "create:1:EACCES"},
       fail,
       1},
      {"a write-protected output drive is a critical error",
       {{.path = "a.txt", .content = "a"}, {.path = "ro/"}},
       {.args = {"--squeeze", "--output", "{root}/ro", "a.txt"},
        .drives = "C={root}:size=1000000:free=250000,D={root}/ro:ro"},
       ScriptMsg("Disk is write protected -- Remove protective tab and try again."),
       1,
       {{.path = "ro/a.tqt", .exists = false}}},
      {"a lone -- ends the options: a file whose name starts with a dash",
       {{.path = "-dash.txt", .content = "abc"}},
       {.args = {"--squeeze", "--", "-dash.txt"}},
       SqScriptLine("-DASH.TXT", "-DASH.TQT"),
       0,
       {{.path = "-dash.tqt", .content = Squeezed("abc", "-DASH.TXT")}}},
      {"no file is a usage error", {}, {.args = {"--squeeze"}}, "", 2},
      {"--output without a directory is a usage error",
       {{.path = "a.txt", .content = "a"}},
       {.args = {"--unsqueeze", "a.txt", "--output"}},
       "",
       2},
      {"a failed read deletes the partial output and ends the run",
       {{.path = "big.bin", .content = big}, {.path = "c.txt", .content = "c"}},
       {.args = {"--squeeze", "-j", "1", "big.bin", "c.txt"}, .faults = "read:2:EACCES"},
       "SQ: BIG.BIN  -->  BIG.BQN, scanning, analyzing, squeezing,\n" +
           ScriptMsg("Read error. Cannot squeeze file."),
       1,
       {{.path = "big.bqn", .exists = false}, {.path = "c.tqt", .exists = false}}},
      {"a failed block write deletes the partial output and ends the run",
       {{.path = "big.bin", .content = big}, {.path = "c.txt", .content = "c"}},
       {.args = {"--squeeze", "-j", "1", "big.bin", "c.txt"}, .faults = "write:1:ENOSPC"},
       "SQ: BIG.BIN  -->  BIG.BQN, scanning, analyzing, squeezing,\n" + fail,
       1,
       {{.path = "big.bqn", .exists = false}, {.path = "c.tqt", .exists = false}}},
      {"a failed close of the output is a failed write: no done., no output, the run ends",
       {{.path = "a.txt", .content = "aaa"}, {.path = "c.txt", .content = "c"}},
       {.args = {"--squeeze", "-j", "1", "a.txt", "c.txt"}, .faults = "close:2:ENOSPC"},
       "SQ: A.TXT  -->  A.TQT, scanning, analyzing, squeezing,\n" + fail,
       1,
       {{.path = "a.tqt", .exists = false},
        {.path = "c.tqt", .exists = false},
        {.path = "a.txt", .content = "aaa"}}},
      // The input's close is its last word (a network file system reports a
      // cut connection there): an older squeezed file stays as it was.
      {"a failed close of the input is a failed read: the older output stays",
       {{.path = "a.txt", .content = "aaa"}, {.path = "a.tqt", .content = "older"}},
       {.args = {"--squeeze", "a.txt"}, .faults = "close:1:EACCES"},
       "SQ: A.TXT  -->  A.TQT, scanning, analyzing, squeezing,\n" +
           ScriptMsg("Read error. Cannot squeeze file."),
       1,
       {{.path = "a.tqt", .content = "older"}}},
      {"a failed close of the input, no older output: none made",
       {{.path = "a.txt", .content = "aaa"}},
       {.args = {"--squeeze", "a.txt"}, .faults = "close:1:EACCES"},
       "SQ: A.TXT  -->  A.TQT, scanning, analyzing, squeezing,\n" +
           ScriptMsg("Read error. Cannot squeeze file."),
       1,
       {{.path = "a.tqt", .exists = false}}},
      {"every close failing (a full quota): the same, the input kept",
       {{.path = "big.bin", .content = big}},
       {.args = {"--squeeze", "big.bin"}, .faults = "close:1+:EDQUOT"},
       "SQ: BIG.BIN  -->  BIG.BQN, scanning, analyzing, squeezing,\n" + fail,
       1,
       {{.path = "big.bqn", .exists = false}, {.path = "big.bin", .content = big}}},
  });
}

// A full disk stays full: every write from the failing one on fails too, and
// the squeeze must stop at the first (the encoder once went on packing the rest
// of its input block past the end of its output buffer).
TEST(SqueezeFile, ADiskThatStaysFullEndsTheSqueezeAtTheFirstFailedWrite) {
  const std::string fail = ScriptMsg("Create or write error. Cannot squeeze file.");
  const std::string big = Big(60000);
  // At sixteen blocks, or 160,000 bytes, a write, the third one falls in the middle of the output,
  // after two have succeeded. The partial file is then real and has to be deleted.
  const std::string bigger = Big(600000);  // four host writes of the output
  RunRows({
      {"a disk full from the first write on: the squeeze stops there",
       {{.path = "big.bin", .content = big}, {.path = "c.txt", .content = "c"}},
       {.args = {"--squeeze", "-j", "1", "big.bin", "c.txt"}, .faults = "write:1+:ENOSPC"},
       "SQ: BIG.BIN  -->  BIG.BQN, scanning, analyzing, squeezing,\n" + fail,
       1,
       {{.path = "big.bqn", .exists = false}, {.path = "c.tqt", .exists = false}}},
      {"a disk full from the third write on: the squeeze stops there",
       {{.path = "big.bin", .content = bigger}},
       {.args = {"--squeeze", "big.bin"}, .faults = "write:3+:ENOSPC"},
       "SQ: BIG.BIN  -->  BIG.BQN, scanning, analyzing, squeezing,\n" + fail,
       1,
       {{.path = "big.bqn", .exists = false}}},
  });
}

// Far into a large file the input is read ahead and the output written behind
// the encoder: a failure there still ends the squeeze as at its own call. The
// 150-block input takes five host reads a pass (of 32 blocks each, the last
// one short), the output about ten writes (of sixteen blocks).
TEST(SqueezeFile, AFailureFarIntoALargeFileEndsTheSqueezeAsAtItsOwnCall) {
  // Expected whenever the failure comes in the second pass. The row that fails at read 5 is still
  // in the first pass, so it spells out a shorter line that stops after "scanning,".
  const std::string words = "SQ: BIG.BIN  -->  BIG.BQN, scanning, analyzing, squeezing,\n";
  const std::string fail = ScriptMsg("Create or write error. Cannot squeeze file.");
  // Four full reads cover 128 blocks and the fifth the remaining 22. Read 5 is thus the last of
  // the first pass and read 8 the third of the second. Changing this size moves both faults to
  // other places.
  const std::string big = Big(1500000);
  const Fixture files = {{.path = "big.bin", .content = big}, {.path = "c.txt", .content = "c"}};
  RunRows({
      {"a failed read in the second pass",
       files,
       {.args = {"--squeeze", "-j", "1", "big.bin", "c.txt"}, .faults = "read:8:EACCES"},
       words + ScriptMsg("Read error. Cannot squeeze file."),
       1,
       {{.path = "big.bqn", .exists = false}, {.path = "c.tqt", .exists = false}}},
      {"a failed read at the end of the first pass",
       files,
       {.args = {"--squeeze", "-j", "1", "big.bin", "c.txt"}, .faults = "read:5:EACCES"},
       "SQ: BIG.BIN  -->  BIG.BQN, scanning,\n" + ScriptMsg("Read error. Cannot squeeze file."),
       1,
       {{.path = "big.bqn", .exists = false}, {.path = "c.tqt", .exists = false}}},
      {"a disk full once, at the fifth write",
       files,
       {.args = {"--squeeze", "-j", "1", "big.bin", "c.txt"}, .faults = "write:5:ENOSPC"},
       words + fail,
       1,
       {{.path = "big.bqn", .exists = false}, {.path = "c.tqt", .exists = false}}},
      {"a disk that stays full from the fifth write",
       files,
       {.args = {"--squeeze", "big.bin"}, .faults = "write:5+:EDQUOT"},
       words + fail,
       1,
       {{.path = "big.bqn", .exists = false}}},
  });
}

// A real full disk: a 64 KiB tmpfs mounted over the output directory in a
// private mount namespace, and an input that squeezes to several times that.
TEST(SqueezeFile, OntoAFullTmpfsTheSqueezeStopsAndLeavesNothing) {
  // About six times the 65,536 bytes the mount can hold, and Big barely shrinks, so the output
  // cannot fit.
  const std::string big = Big(400000);
  // The out directory has to exist beforehand, as it is the mount point.
  TempTree tree({{.path = "big.bin", .content = big}, {.path = "out/"}});
  const std::string out = tree.root() + "/out";
  // The first function sets up the mount and the second does the checks, returning its verdict as
  // a bool instead of using test assertions inside.
  const MountedCheck check = CheckInPrivateMounts(
      [&] { return mount("tmpfs", out.c_str(), "tmpfs", 0, "size=64k") == 0; },
      [&] {
        const RunResult r =
            RunFileward(tree, {.args = {"--squeeze", "--output", "{root}/out", "big.bin"}});
        // Must be looked up while the tmpfs is still mounted: once it is unmounted its files are
        // gone, and a partial output left behind would go unnoticed.
        const bool left = HostFile(tree, "out/big.bqn").has_value();
        const std::string want = "SQ: BIG.BIN  -->  BIG.BQN, scanning, analyzing, squeezing,\n" +
                                 ScriptMsg("Create or write error. Cannot squeeze file.");
        // Cleared by any failed check without returning early, so that one run reports everything
        // that is wrong and still gets to the unmount.
        bool held = true;
        if (r.exit_code != 1) held = DidNotHold("exit code " + std::to_string(r.exit_code));
        if (const auto same = SameOutput(want, r.out); !same)
          held = DidNotHold(std::string("output: ") + same.message());
        if (left) held = DidNotHold("a partial file left");
        umount(out.c_str());
        return held;
      });
  // Tells a host that does not permit the mount apart from a squeeze that misbehaved, which the
  // comparison below alone would not do.
  if (check == MountedCheck::kNoMounts) FW_NEEDS_MOUNTS("cannot mount a tmpfs here");
  EXPECT_EQ(check, MountedCheck::kHeld) << "what did not hold is on stderr";
}

}  // namespace
}  // namespace fw_test
