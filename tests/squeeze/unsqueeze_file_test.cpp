// Unsqueeze file, row by row of its failure table and each refusal, through the
// command-line mode: the texts, the exit status, and what is on disk afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "routine_rows.h"

namespace fw_test {
namespace {

// The closing newline belongs to the test: outputs are compared byte for byte, so a changed line
// end would show.
const std::string kText = "The quick brown fox jumps over the lazy dog.\n";

// A header made by hand: magic, checksum 0, name, then `rest`.
std::string Hand(const std::string& name, std::initializer_list<int> rest) {
  // Hand writes no valid node table of its own, so a row can declare a node count or children that
  // a squeezer would not produce. For example, Hand("N.TXT", {0x01, 0x01}) gives 76 FF, 00 00, the
  // five letters, 00, then 01 01. The count is stored low byte first, so this one reads as 0x0101,
  // which is 257.
  std::string v = "\x76\xFF";
  // The zero bytes are built by count because a plain literal turned into a string would end at
  // its first zero. The last one ends the stored name.
  v += std::string(2, '\0') + name + std::string(1, '\0');
  // The values come as int so that a row can write 0xFF without a narrowing error; the cast keeps
  // the low byte.
  for (int b : rest) v.push_back(static_cast<char>(b));
  return v;
}

// Text that depends only on the position, so Big(n) is always the start of any longer Big. That
// lets a row give the expected partial output as a substr of the full text.
std::string Big(size_t n) {
  std::string s;
  // The i / 13 term shifts the alphabet steps: index 13 gives (91 + 1) % 26 = 14, an 'o', where 91
  // alone would give 'n'. Neighbouring letters differ by 7 or 8 places, so there are no runs. The
  // text repeats only every 169 bytes, and 10000 is not a multiple of that, so a lost or doubled
  // block moves the text out of step and the compare fails.
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + (i * 7 + i / 13) % 26));
  return s;
}

// The expected text also tells how far a file got. A failure before the output is due, such as a
// bad open, magic, node count or header read, gives its message alone. Once the output is to be
// created, the line with both names comes first and the message follows it. Each failing row ends
// with status 1, even the one where a later file is restored after a skipped one.
TEST(UnsqueezeFile, FailureTable) {
  // Shared by many rows. The checksum row works on a patched copy: bytes 2 and 3, right after the
  // magic, hold the stored checksum, and setting them to zero makes it disagree with the decoded
  // text. The data itself is intact, which is why that row still expects the whole of kText on
  // disk.
  const std::string good = Squeezed(kText, "FOX.TXT");
  // 40 blocks: three host writes of the output (blocks 0-15, 16-31, 32-39).
  const std::string big = Big(400000);
  // The row that cuts this file in half relies on its size: a header with at most 256 nodes of
  // four bytes takes little more than 1 KB, far less than half the file. The cut therefore falls
  // in the code stream, and the failure shows as a checksum error and not as a damaged header.
  const std::string big_sq = Squeezed(big, "BIG.TXT");
  // A fault names the call, which one of them fails, and the error; a plus sign makes the later
  // ones fail too. With blocks of 10000 bytes and 16 blocks a write, write:2 leaves 160000 bytes
  // and write:3 leaves 320000. Rows that expect the second file to stay untouched after a stop
  // pass -j 1, so that the files are handled one after another and the second is not yet begun
  // when the first one fails.
  RunRows({
      {"a squeezed file is restored under its stored name",
       {{.path = "fox.tqt", .content = good}},
       {.args = {"--unsqueeze", "fox.tqt"}},
       UsqScriptLine("FOX.TQT", "FOX.TXT"),
       0,
       {{.path = "fox.txt", .content = kText}}},
      {"an existing output is overwritten without a question",
       {{.path = "fox.tqt", .content = good}, {.path = "fox.txt", .content = "old"}},
       {.args = {"--unsqueeze", "fox.tqt"}},
       UsqScriptLine("FOX.TQT", "FOX.TXT"),
       0,
       {{.path = "fox.txt", .content = kText}}},
      {"names that some DOS takes as devices are plain files here: restored under them",
       {{.path = "lpt4.tqt", .content = Squeezed("four", "LPT4.TXT")},
        {.path = "clock$.qqq", .content = Squeezed("tick", "CLOCK$")}},
       {.args = {"--unsqueeze", "lpt4.tqt", "clock$.qqq"}},
       UsqScriptLine("LPT4.TQT", "LPT4.TXT") + UsqScriptLine("CLOCK$.QQQ", "CLOCK$"),
       0,
       {{.path = "lpt4.txt", .content = "four"}, {.path = "clock$", .content = "tick"}}},
      {"not a squeezed file",
       {{.path = "plain.txt", .content = "hello"}},
       {.args = {"--unsqueeze", "plain.txt"}},
       ScriptMsg("PLAIN.TXT is not a squeezed file."),
       1},
      {"fewer than two bytes is not a squeezed file",
       {{.path = "one.tqt", .content = "\x76"}},
       {.args = {"--unsqueeze", "one.tqt"}},
       ScriptMsg("ONE.TQT is not a squeezed file."),
       1},
      {"node count 257",
       {{.path = "n.tqt", .content = Hand("N.TXT", {0x01, 0x01})}},
       {.args = {"--unsqueeze", "n.tqt"}},
       ScriptMsg("File cannot be squeezed with this utility. ."),
       1,
       {{.path = "n.txt", .exists = false}}},
      {"node count -1",
       {{.path = "n.tqt", .content = Hand("N.TXT", {0xFF, 0xFF})}},
       {.args = {"--unsqueeze", "n.tqt"}},
       ScriptMsg("File cannot be squeezed with this utility. ."),
       1,
       {{.path = "n.txt", .exists = false}}},
      {"the output cannot be created",
       {{.path = "fox.tqt", .content = good}},
       {.args = {"--unsqueeze", "fox.tqt"}, .faults = "create:1:EACCES"},
       UsqScriptLine("FOX.TQT", "FOX.TXT") + ScriptMsg("Directory is full. Cannot unsqueeze file."),
       1},
      {"disk full on a block write: the partial output stays",
       {{.path = "big.tqt", .content = big_sq}},
       {.args = {"--unsqueeze", "big.tqt"}, .faults = "write:2:ENOSPC"},
       UsqScriptLine("BIG.TQT", "BIG.TXT") + ScriptMsg("Disk is Full."),
       1,
       {{.path = "big.txt", .content = big.substr(0, 160000)}}},
      {"a disk that stays full: the first failed write ends the unsqueeze",
       {{.path = "big.tqt", .content = big_sq}},
       {.args = {"--unsqueeze", "big.tqt"}, .faults = "write:2+:ENOSPC"},
       UsqScriptLine("BIG.TQT", "BIG.TXT") + ScriptMsg("Disk is Full."),
       1,
       {{.path = "big.txt", .content = big.substr(0, 160000)}}},
      {"disk full on the last write",
       {{.path = "big.tqt", .content = big_sq}},
       {.args = {"--unsqueeze", "big.tqt"}, .faults = "write:3:ENOSPC"},
       UsqScriptLine("BIG.TQT", "BIG.TXT") + ScriptMsg("Disk is Full."),
       1,
       {{.path = "big.txt", .content = big.substr(0, 320000)}}},
      {"a failed close of the output is disk full: the output stays, the run ends",
       {{.path = "big.tqt", .content = big_sq},
        {.path = "b.tqt", .content = Squeezed("b", "B.TXT")}},
       {.args = {"--unsqueeze", "-j", "1", "big.tqt", "b.tqt"}, .faults = "close:2:ENOSPC"},
       UsqScriptLine("BIG.TQT", "BIG.TXT") + ScriptMsg("Disk is Full."),
       1,
       {{.path = "big.txt", .content = big}, {.path = "b.txt", .exists = false}}},
      {"every close failing: the same",
       {{.path = "fox.tqt", .content = good}},
       {.args = {"--unsqueeze", "fox.tqt"}, .faults = "close:1+:ENOSPC"},
       UsqScriptLine("FOX.TQT", "FOX.TXT") + ScriptMsg("Disk is Full."),
       1,
       {{.path = "fox.txt", .content = kText}}},
      {"checksum mismatch: the output stays",
       {{.path = "fox.tqt", .content = Patched(good, 2, {0x00, 0x00})}},
       {.args = {"--unsqueeze", "fox.tqt"}},
       UsqScriptLine("FOX.TQT", "FOX.TXT") +
           ScriptMsg("There was a CRC error. The unsqueezed file may be damaged."),
       1,
       {{.path = "fox.txt", .content = kText}}},
      {"a file cut inside its code stream",
       {{.path = "big.tqt", .content = big_sq.substr(0, big_sq.size() / 2)}},
       {.args = {"--unsqueeze", "big.tqt"}},
       UsqScriptLine("BIG.TQT", "BIG.TXT") +
           ScriptMsg("There was a CRC error. The unsqueezed file may be damaged."),
       1},
      {"one file after another, a stop ends the run: the second file is not handled",
       {{.path = "a.tqt", .content = Patched(Squeezed("aaa", "A.TXT"), 2, {0, 0})},
        {.path = "b.tqt", .content = Squeezed("bbb", "B.TXT")}},
       {.args = {"--unsqueeze", "-j", "1", "a.tqt", "b.tqt"}},
       UsqScriptLine("A.TQT", "A.TXT") +
           ScriptMsg("There was a CRC error. The unsqueezed file may be damaged."),
       1,
       {{.path = "b.txt", .exists = false}}},
      {"a skipped file lets the run go on",
       {{.path = "a.txt", .content = "plain"},
        {.path = "b.tqt", .content = Squeezed("bbb", "B.TXT")}},
       {.args = {"--unsqueeze", "a.txt", "b.tqt"}},
       ScriptMsg("A.TXT is not a squeezed file.") + UsqScriptLine("B.TQT", "B.TXT"),
       1,
       {{.path = "b.txt", .content = "bbb"}}},
      {"a critical read error ends the run with its message",
       {{.path = "fox.tqt", .content = good}, {.path = "b.tqt", .content = Squeezed("b", "B.TXT")}},
       {.args = {"--unsqueeze", "-j", "1", "fox.tqt", "b.tqt"}, .faults = "read:1:EIO"},
       ScriptMsg("Diskette I/O error. Check disk and try again."),
       1,
       {{.path = "fox.txt", .exists = false}, {.path = "b.txt", .exists = false}}},
      {"a critical write error keeps the partial output",
       {{.path = "big.tqt", .content = big_sq}},
       {.args = {"--unsqueeze", "big.tqt"}, .faults = "write:2:EIO"},
       UsqScriptLine("BIG.TQT", "BIG.TXT") +
           ScriptMsg("Diskette I/O error. Check disk and try again."),
       1,
       {{.path = "big.txt", .content = big.substr(0, 160000)}}},
      {"a failed read in the header: the file is passed over",
       {{.path = "fox.tqt", .content = good}},
       {.args = {"--unsqueeze", "fox.tqt"}, .faults = "read:1:EACCES"},
       ScriptMsg("FOX.TQT cannot be read. Cannot unsqueeze file."),
       1,
       {{.path = "fox.txt", .exists = false}}},
      {"a failed read in the code stream: the run ends, the output stays",
       // two host reads of 32 blocks
       {{.path = "big.tqt", .content = Squeezed(Big(700000), "BIG.TXT")}},
       {.args = {"--unsqueeze", "big.tqt"}, .faults = "read:2:EACCES"},
       UsqScriptLine("BIG.TQT", "BIG.TXT") +
           ScriptMsg("Read error. The unsqueezed file may be damaged."),
       1},
      {"a file that cannot be opened",
       {},
       {.args = {"--unsqueeze", "gone.tqt"}},
       ScriptMsg("Cannot open GONE.TQT."),
       1},
  });
}

// Each file here is turned down on its header or its name, so no row expects the line with the two
// names, and the status is 1.
TEST(UnsqueezeFile, Refusals) {
  // Most rows call their input x.tqt so that they can share these two texts; the messages show the
  // name in capitals.
  const std::string bad_name = "X.TQT holds a name that is not allowed. Cannot unsqueeze file.";
  const std::string damaged = "X.TQT is damaged. Cannot unsqueeze file.";
  // One character over the limit of 63.
  std::string long_name = Squeezed("x", std::string(64, 'N'));
  // Children are two bytes, low byte first, and a leaf for symbol s is stored as -1 - s. FF FE is
  // thus -257, the end symbol 256, while FE FE is -258 and lies just past it. With one node only
  // index 0 exists, so the child 1 is outside the table. In the rows about a file unsqueezed onto
  // itself, SELFISHNESS is cut to its first eight letters, SELFISHN, which is the input's own
  // name; the input must still be there, byte for byte.
  RunRows({
      {"a name climbing out of the output directory",
       {{.path = "sub/"}, {.path = "sub/x.tqt", .content = Squeezed("evil", "..\\EVIL.TXT")}},
       {.args = {"--unsqueeze", "x.tqt"}, .cwd = "sub"},
       ScriptMsg(bad_name),
       1,
       {{.path = "evil.txt", .exists = false}}},
      {"a name with a slash",
       {{.path = "x.tqt", .content = Squeezed("evil", "SUB/EVIL.TXT")}},
       {.args = {"--unsqueeze", "x.tqt"}},
       ScriptMsg(bad_name),
       1},
      {"a name with a drive",
       {{.path = "x.tqt", .content = Hand("C:EVIL", {0, 0})}},
       {.args = {"--unsqueeze", "x.tqt"}},
       ScriptMsg(bad_name),
       1},
      {"an empty name",
       {{.path = "x.tqt", .content = Hand("", {0, 0})}},
       {.args = {"--unsqueeze", "x.tqt"}},
       ScriptMsg(bad_name),
       1},
      {"the name ..",
       {{.path = "x.tqt", .content = Hand("..", {0, 0})}},
       {.args = {"--unsqueeze", "x.tqt"}},
       ScriptMsg(bad_name),
       1},
      {"a name with a control character",
       {{.path = "x.tqt", .content = Hand("A\x1b[2J", {0, 0})}},
       {.args = {"--unsqueeze", "x.tqt"}},
       ScriptMsg(bad_name),
       1},
      {"a device name",
       {{.path = "x.tqt", .content = Squeezed("to the printer", "PRN.TXT")}},
       {.args = {"--unsqueeze", "x.tqt"}, .env = {"FILEWARD_PRINTER={root}/printed"}},
       ScriptMsg(bad_name),
       1,
       {{.path = "printed", .exists = false}}},
      {"a device name in lower case",
       {{.path = "x.tqt", .content = Squeezed("to the console", "con")}},
       {.args = {"--unsqueeze", "x.tqt"}},
       ScriptMsg(bad_name),
       1,
       {{.path = "con", .exists = false}}},
      {"a name longer than 63 characters",
       {{.path = "x.tqt", .content = long_name}},
       {.args = {"--unsqueeze", "x.tqt"}},
       ScriptMsg(bad_name),
       1},
      {"no zero byte before the end of the file",
       {{.path = "x.tqt", .content = std::string("\x76\xFF\0\0ABC", 7)}},
       {.args = {"--unsqueeze", "x.tqt"}},
       ScriptMsg(damaged),
       1},
      {"the end inside the node table",
       {{.path = "x.tqt", .content = Hand("A.TXT", {1, 0, 0xFF, 0xFF})}},
       {.args = {"--unsqueeze", "x.tqt"}},
       ScriptMsg(damaged),
       1,
       {{.path = "a.txt", .exists = false}}},
      {"a child index outside the table",
       {{.path = "x.tqt", .content = Hand("A.TXT", {1, 0, 1, 0, 0xFF, 0xFE})}},
       {.args = {"--unsqueeze", "x.tqt"}},
       ScriptMsg(damaged),
       1,
       {{.path = "a.txt", .exists = false}}},
      {"a leaf below the end symbol",
       {{.path = "x.tqt", .content = Hand("A.TXT", {1, 0, 0xFE, 0xFE, 0xFF, 0xFE})}},
       {.args = {"--unsqueeze", "x.tqt"}},
       ScriptMsg(damaged),
       1,
       {{.path = "a.txt", .exists = false}}},
      {"a file that would be unsqueezed onto itself",
       {{.path = "self.tqt", .content = Squeezed("data", "SELF.TQT")}},
       {.args = {"--unsqueeze", "self.tqt"}},
       ScriptMsg("SELF.TQT would be unsqueezed onto itself. File not changed."),
       1,
       {{.path = "self.tqt", .content = Squeezed("data", "SELF.TQT")}}},
      {"a stored name that DOS cuts to 8.3 and so names the input itself",
       {{.path = "selfishn.tqt", .content = Squeezed("data", "SELFISHNESS.TQT")}},
       {.args = {"--unsqueeze", "selfishn.tqt"}},
       ScriptMsg("SELFISHN.TQT would be unsqueezed onto itself. File not changed."),
       1,
       {{.path = "selfishn.tqt", .content = Squeezed("data", "SELFISHNESS.TQT")}}},
      {"a lower-case stored name naming the input itself",
       {{.path = "self.tqt", .content = Squeezed("data", "self.tqt")}},
       {.args = {"--unsqueeze", "self.tqt"}},
       ScriptMsg("SELF.TQT would be unsqueezed onto itself. File not changed."),
       1,
       {{.path = "self.tqt", .content = Squeezed("data", "self.tqt")}}},
  });
}

// Far into a large file the decoder runs ahead of the writes: a failed write
// still keeps exactly the blocks before it, though the disk would take the
// next one again. The output's 150 blocks go out in ten host writes of up to
// sixteen blocks.
TEST(UnsqueezeFile, AFailedWriteFarIntoALargeFileKeepsExactlyTheBlocksBeforeIt) {
  // At 10000 bytes a block this makes nine writes of sixteen blocks and a last one of six.
  const std::string big = Big(1500000);  // 150 blocks
  const std::string big_sq = Squeezed(big, "BIG.TXT");
  // Six finished writes leave 6 * 16 * 10000 = 960000 bytes, and nine leave 1440000. The fault
  // write:7 hits one call only, so a write sent after it would succeed and lengthen the file;
  // comparing with the exact substr catches that.
  RunRows({
      {"disk full at the seventh write (blocks 96 to 111)",
       {{.path = "big.tqt", .content = big_sq},
        {.path = "b.tqt", .content = Squeezed("b", "B.TXT")}},
       {.args = {"--unsqueeze", "-j", "1", "big.tqt", "b.tqt"}, .faults = "write:7:ENOSPC"},
       UsqScriptLine("BIG.TQT", "BIG.TXT") + ScriptMsg("Disk is Full."),
       1,
       {{.path = "big.txt", .content = big.substr(0, 960000)}, {.path = "b.txt", .exists = false}}},
      {"a disk error at the seventh write",
       {{.path = "big.tqt", .content = big_sq}},
       {.args = {"--unsqueeze", "big.tqt"}, .faults = "write:7:EIO"},
       UsqScriptLine("BIG.TQT", "BIG.TXT") +
           ScriptMsg("Diskette I/O error. Check disk and try again."),
       1,
       {{.path = "big.txt", .content = big.substr(0, 960000)}}},
      {"disk full at the last write (blocks 144 to 149)",
       {{.path = "big.tqt", .content = big_sq}},
       {.args = {"--unsqueeze", "big.tqt"}, .faults = "write:10+:ENOSPC"},
       UsqScriptLine("BIG.TQT", "BIG.TXT") + ScriptMsg("Disk is Full."),
       1,
       {{.path = "big.txt", .content = big.substr(0, 1440000)}}},
  });
}

// The stored name is outside input: whatever stands under that name in the
// output directory, the output is written there as a new file, never through a
// symbolic link to somewhere else.
TEST(UnsqueezeFile, AStoredNameNeverWritesThroughALink) {
  // The sizes differ so that the files can be told apart: a truncating write through the link
  // would shrink the far file from 25000 bytes to 3000.
  const std::string small = Big(3000), far = Big(25000);
  const std::string squeezed = Squeezed(small, "FARAWAY.DOC");
  struct Case {
    const char* name;
    // The host resolves a relative target from the directory that holds the link, hence the
    // leading "..".
    const char* target;  // of the link out/faraway.doc, relative to out/
  } cases[] = {
      {"a link to a file elsewhere", "../far/faraway.doc"},
      {"a dangling link", "../far/new.doc"},
      {"a link to a directory", "../far"},
      {"a link to the input itself", "../x.tqt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new tree for each case, so that a link or output left by one cannot affect the next.
    TempTree tree({{.path = "x.tqt", .content = squeezed},
                   {.path = "far/"},
                   {.path = "far/faraway.doc", .content = far},
                   {.path = "out/"}});
    // This must stop the test on failure: without the link the output would be an ordinary new
    // file, and the checks below would pass without having tested anything.
    ASSERT_EQ(::symlink(c.target, (tree.root() + "/out/faraway.doc").c_str()), 0);
    // The link is no reason to refuse: the run is expected to succeed with the usual line and
    // status 0.
    const RunResult r =
        RunFileward(tree, {.args = {"--unsqueeze", "--output", "{root}/out", "x.tqt"}});
    EXPECT_TRUE(SameOutput(UsqScriptLine("X.TQT", "FARAWAY.DOC"), r.out));
    EXPECT_EQ(r.exit_code, 0);
    struct stat st;
    // lstat looks at the entry itself. Plain stat would follow a surviving link and report the far
    // file as a regular one, hiding the very fault this looks for.
    ASSERT_EQ(::lstat((tree.root() + "/out/faraway.doc").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Read after the type check, so this is the content of the new file and not of something
    // behind a link.
    EXPECT_EQ(HostFile(tree, "out/faraway.doc"), small);
    EXPECT_EQ(HostFile(tree, "far/faraway.doc"), far);
    // Matters for the dangling link: opening it for writing could create the missing target.
    EXPECT_EQ(HostFile(tree, "far/new.doc"), std::nullopt);
    // Matters for the link to the input: writing through it would destroy the squeezed file while
    // it is being read.
    EXPECT_EQ(HostFile(tree, "x.tqt"), squeezed);
  }
}

}  // namespace
}  // namespace fw_test
