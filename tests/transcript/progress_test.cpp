// FILEWARD_PROGRESS=on: the progress line of a long copy, squeeze and
// unsqueeze (drawn again with carriage returns only, left with its last count
// at the end, and with ", stopped." when ESC stops the file), what ESC leaves on the disk, and
// the hunt's pace line in place of its Searching lines. The test clock
// (FILEWARD_PROGRESS_STEP_MS) makes "a second has passed" happen at fixed
// points; with the setting off the same runs write today's bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "harness/file_checks.h"
#include "harness/screens.h"
#include "harness/transcript.h"
#include "harness/transcript_rows.h"

namespace fw_test {
namespace {

// The size and free figures for C: are the same numbers kCopyStart hands to StartOf, so the start
// screen does not depend on the host's disk. Change them in both places together.
const std::string kDrives = "C={root}/c:size=1000000:free=250000,D={root}/d";
const std::string kOn = "FILEWARD_PROGRESS=on";
// Every reading of the progress clock a second after the one before: the line
// appears at the first block and is drawn again at every block.
const std::string kSecondSteps = "FILEWARD_PROGRESS_STEP_MS=1000";

// Copies move up to 1 MiB a call between two host files.
constexpr int kBig = 3000000;
// 3,000,000 bytes make three blocks: two of 1,048,576 and a last one of 902,848. The three
// progress texts k34, k69 and k100 rest on that, so another size needs new texts.
const Fixture kCopyTree = {{.path = "c/big.dat", .size = kBig}, {.path = "d/"}};

const std::string kCopyStart = StartOf("C:\\", 1000000, 250000, 1) + Line(1, "BIG.DAT", Rest(kBig));
// The entry's line as it is drawn again once a command is over. It is the same text that ends
// kCopyStart, because neither a finished nor a stopped copy changes the source entry.
const std::string kBack = Line(1, "BIG.DAT", Rest(kBig));
const std::string kAskCopy = "C\n\r\n\rCopy to what drive\\dir\\filename? D:\\";
const std::string kCopying = "\n\rCopying BIG.DAT         -->   D:\\BIG.DAT";

// The progress line: drawn below, then over itself (blanks over the rest of a
// longer text).
std::string Progress(const std::vector<std::string>& steps) {
  // The text opens on a new line but ends without one, so whatever a row appends must bring its
  // own line break, as the "\n\ranalyzing" of the squeeze row does.
  std::string s = "\n\r";
  size_t width = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) s += "\r";
    s += steps[i];
    // width is the widest text so far, not the one just before: after texts of 10, 6 and 4
    // characters, the second gets 4 blanks and the third 6. The first text never gets blanks,
    // since width is still 0.
    if (steps[i].size() < width) s.append(width - steps[i].size(), ' ');
    width = std::max(width, steps[i].size());
  }
  return s;
}

// The total is right-aligned in seven columns and a longer one is printed in full. Both totals
// used here, 3000000 and 6000000, fill the field exactly.
std::string Tagged(long total) {
  char buf[48];
  std::snprintf(buf, sizeof buf, " (Tag file=%7ld)", total);
  return buf;
}

// Percentages are cut, not rounded: 1048576 * 100 / 3000000 is 34.95 and shows as 34, and 2097152
// gives 69.9 and shows as 69. Numbers below 100 are padded to three columns, which keeps the three
// texts equally long.
const std::string k34 = " 34%  1048576 of 3000000 bytes";
const std::string k69 = " 69%  2097152 of 3000000 bytes";
const std::string k100 = "100%  3000000 of 3000000 bytes";

TEST(ProgressScreens, CopyShowsItsProgressAndStopsOnEscape) {
  // What the rows share up to the Copying line; only the row with an older file on D: builds its
  // own, because the overwrite question comes in between.
  const std::string done = kCopyStart + kAskCopy + kCopying;
  RunRows({
      {"off: one Copying line, as ever (the test clock changes nothing)",
       kCopyTree,
       {.keys = "CD:\\\rX", .drives = kDrives, .env = {kSecondSteps}},
       done + kBack,
       1,
       {{.path = "d/big.dat", .kind = FileCheck::kFile}}},
      {"on: the line below, drawn again at each block and left at 100 %; the rest as off",
       kCopyTree,
       {.keys = "CD:\\\rX", .drives = kDrives, .env = {kOn, kSecondSteps}},
       done + Progress({k34, k69, k100}) + kBack,
       1,
       {{.path = "d/big.dat", .kind = FileCheck::kFile}}},
      {"on, a copy shorter than a second: no line",
       kCopyTree,
       {.keys = "CD:\\\rX", .drives = kDrives, .env = {kOn, "FILEWARD_PROGRESS_STEP_MS=100"}},
       done + kBack,
       1,
       {{.path = "d/big.dat", .kind = FileCheck::kFile}}},
      {"ESC: the line says where it stopped, the partial copy is gone",
       kCopyTree,
       {.keys = "CD:\\\r\x1bX", .drives = kDrives, .env = {kOn, kSecondSteps}},
       done + Progress({k34, k34 + ", stopped."}) + kBack,
       1,
       {{.path = "d/big.dat", .exists = false}}},
      {"ESC over an existing file: it stays byte for byte",
       {{.path = "c/big.dat", .size = kBig}, {.path = "d/big.dat", .content = "older copy"}},
       {.keys = "CD:\\\rY\x1bX", .drives = kDrives, .env = {kOn, kSecondSteps}},
       kCopyStart + kAskCopy + "\n\rD:\\BIG.DAT already exists. Copy over it (Y/N)? Y\n\r" +
           kCopying + Progress({k34, k34 + ", stopped."}) + kBack,
       1,
       {{.path = "d/big.dat", .content = "older copy"}}},
  });
}

TEST(ProgressScreens, EscapeEndsACopyOfTaggedFilesAtTheFileItStopped) {
  const Fixture tree = {
      {.path = "c/one.dat", .size = kBig}, {.path = "c/two.dat", .size = kBig}, {.path = "d/"}};
  // Lines drawn after the M command, hence the 'M'. The mark is a blank before tagging, '*' for a
  // tagged file and '#' for a handled one.
  auto line = [](int n, char mark) {
    return Line(n, n == 1 ? "ONE.DAT" : "TWO.DAT", Rest(kBig), 'M', mark);
  };
  RunRows({
      {"the stopped file is marked handled (#), the next keeps its tag (*) and is not copied",
       tree,
       {.keys = "M++CD:\\\rTN\x1b X", .drives = kDrives, .env = {kOn, kSecondSteps}},
       StartOf("C:\\", 1000000, 250000, 2) + Line(1, "ONE.DAT", Rest(kBig)) +
           "M MODE = MULTI-FILE" + line(1, ' ') + "+" + Tagged(kBig) + line(2, ' ') + "+" +
           Tagged(2 * kBig) + line(1, '*') + "C\n\r\n\rCopy to what drive\\dir? D:\\" +
           SelectionPrompt("Copy") + "T\n\rCopy with overwrite verification (Y/N)? N" +
           "\n\rCopying ONE.DAT         -->   D:\\ONE.DAT" + Progress({k34, k34 + ", stopped."}) +
           "\n\r" + line(1, '#') + " " + line(2, '*'),
       1,
       {{.path = "d/one.dat", .exists = false}, {.path = "d/two.dat", .exists = false}}},
  });
}

// 30,000 bytes that squeeze to a known 31,150-byte file: three blocks of
// 10,000 for each of the squeezer's two readings.
std::string Noise() {
  // The fixed start value gives the same bytes on every run, which the expected counts need.
  // Unsigned arithmetic wraps at 32 bits by definition, and the top byte is taken because the low
  // bits of such a generator repeat after short cycles.
  std::string s(30000, '\0');
  uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

TEST(ProgressScreens, SqueezeAndUnsqueezeShowTheirProgressAndStopOnEscape) {
  const std::string data = Noise();
  const Fixture plain = {{.path = "c/big.dat", .content = data}, {.path = "d/"}};
  // The older file brings its directory with it, so no separate "d/" entry is needed. Squeeze is
  // expected to ask nothing about the existing output, unlike Copy, so the same start text serves
  // both fixtures.
  const Fixture older = {{.path = "c/big.dat", .content = data},
                         {.path = "d/big.dqt", .content = "older squeezed file"}};
  // The text ends in the middle of a line, after "scanning, ". With progress off the next words
  // continue there; with it on, the progress line goes below and the remaining words need a new
  // line.
  const std::string start =
      StartOf("C:\\", 1000000, 250000, 1) + Line(1, "BIG.DAT", Rest(30000)) +
      "Q\n\r\n\rSqueeze, Unsqueeze, or Reverse file (S/U/R)? S\n\rOutput file(s) to what "
      "drive\\dir: D:\\\n\r\n\r\n\rSQ: BIG.DAT  -->  BIG.DQT, scanning, ";
  const std::string back = Line(1, "BIG.DAT", Rest(30000));
  std::vector<std::string> steps;
  // The total is 60000 because the 30,000 bytes are read twice. k = 1 gives 1000000 / 60000 = 16,
  // so " 16%  10000 of 60000 bytes"; k = 4, the first block of the second reading, gives 66, and k
  // = 6 gives 100.
  for (int k = 1; k <= 6; ++k) {
    char text[48];
    std::snprintf(text, sizeof text, "%3d%%  %d of 60000 bytes", k * 10000 * 100 / 60000,
                  k * 10000);
    steps.push_back(text);
  }
  // ESC is seen after the first block of the first reading, so neither "analyzing" nor "squeezing"
  // may appear.
  const std::string stopped = Progress({steps[0], steps[0] + ", stopped."});
  RunRows({
      {"Q S off: the progress words on one line",
       plain,
       {.keys = "QSD:\\\rX", .drives = kDrives},
       start + "analyzing, squeezing, done.\n\r" + back,
       1,
       {{.path = "d/big.dqt", .kind = FileCheck::kFile}}},
      {"Q S on: both readings counted; the words said meanwhile follow on a line of their own",
       plain,
       {.keys = "QSD:\\\rX", .drives = kDrives, .env = {kOn, kSecondSteps}},
       start + Progress(steps) + "\n\ranalyzing, squeezing, done.\n\r" + back,
       1,
       {{.path = "d/big.dqt", .kind = FileCheck::kFile}}},
      {"Q S stopped by ESC: no squeezed file is left",
       plain,
       {.keys = "QSD:\\\r\x1bX", .drives = kDrives, .env = {kOn, kSecondSteps}},
       start + stopped + back,
       1,
       {{.path = "d/big.dqt", .exists = false}}},
      {"Q S stopped by ESC over an older squeezed file: it stays as it was",
       older,
       {.keys = "QSD:\\\r\x1bX", .drives = kDrives, .env = {kOn, kSecondSteps}},
       start + stopped + back,
       1,
       {{.path = "d/big.dqt", .content = "older squeezed file"}}},
  });
}

TEST(ProgressScreens, UnsqueezeStoppedByEscapeLeavesNoPartAndKeepsAnOlderFile) {
  // The squeezed file is made by a first run, then unsqueezed from D: to C:.
  const std::string data = Noise();
  TempTree tree({{.path = "c/big.dat", .content = data}, {.path = "d/"}});
  // Made with progress off, so this step does not lean on the feature under test. A run left with
  // X ends with exit code 1, which is success here; the asserts stop the test at once because each
  // later case needs the squeezed file.
  ASSERT_EQ(RunFileward(tree, {.keys = "QSD:\\\rX", .drives = kDrives}).exit_code, 1);
  const std::optional<std::string> squeezed = HostFile(tree, "d/big.dqt");
  ASSERT_TRUE(squeezed.has_value());
  const int size = static_cast<int>(squeezed->size());
  // This run starts on D:, where the squeezed file lies, so the start screen and the entry lines
  // carry the drive letter D and the size read from the first run's result.
  const std::string start = StartOf("D:\\", 1000000, 250000, 1) +
                            Line(1, "BIG.DQT", Rest(size), 'S', ' ', 'D') +
                            "Q\n\r\n\rSqueeze, Unsqueeze, or Reverse file (S/U/R)? U\n\rOutput "
                            "file(s) to what drive\\dir: C:\\\n\r\n\rUSQ: BIG.DQT  ->  BIG.DAT";
  const std::string back = Line(1, "BIG.DQT", Rest(size), 'S', ' ', 'D');
  // The header came with the first block, before the line's clock started.
  auto at = [size](int n) {
    char text[48];
    // With the 31,150-byte input, 20000 gives 64%, 30000 gives 96% and the last short block of
    // 1,150 bytes brings it to 100%.
    std::snprintf(text, sizeof text, "%3d%%  %d of %d bytes", n * 100 / size, n, size);
    return std::string(text);
  };
  // There is no text for 10000: that block was read before the clock started, so the first line
  // drawn already counts two blocks.
  const std::string k20 = at(20000), k30 = at(30000), k31 = at(size);
  // The mapping is turned round from kDrives: D: comes first and has the fixed size and free
  // figures, because its start screen is the one compared.
  const std::string drives = "D={root}/d:size=1000000:free=250000,C={root}/c";
  struct Case {
    const char* what;
    std::string keys;
    std::vector<std::string> env;
    std::string expected;
    bool older;  // C:\BIG.DAT stands before the run
    // The content C:\BIG.DAT must have after the run; nullopt means that the file must not exist.
    std::optional<std::string> after;
  };
  const Case cases[] = {
      {"off", "QUC:\\\rX", {}, start + back, false, data},
      {"on: the line of the input read (its header's block before it), left at 100 %",
       "QUC:\\\rX",
       {kOn, kSecondSteps},
       start + Progress({k20, k30, k31}) + back,
       false,
       data},
      {"ESC: no part is left",
       "QUC:\\\r\x1bX",
       {kOn, kSecondSteps},
       start + Progress({k20, k20 + ", stopped."}) + back,
       false,
       std::nullopt},
      {"ESC over an older file: it stays",
       "QUC:\\\r\x1bX",
       {kOn, kSecondSteps},
       start + Progress({k20, k20 + ", stopped."}) + back,
       true,
       "older"},
  };
  for (const Case& c : cases) {
    // Each case gets its own tree, so a file written by one run cannot pass for the result of the
    // next.
    TempTree t({{.path = "c/"}, {.path = "d/big.dqt", .content = *squeezed}});
    if (c.older) {
      // Added by hand because only some cases want it. No newline is written, so the content is
      // exactly the "older" that the case compares with.
      FILE* f = std::fopen((t.root() + "/c/big.dat").c_str(), "w");
      std::fputs("older", f);
      std::fclose(f);
    }
    RunSpec run{.args = {"D:"}, .keys = c.keys, .drives = drives, .env = c.env};
    const RunResult r = RunFileward(t, run);
    EXPECT_TRUE(SameOutput(c.expected, r.out)) << c.what;
    // Comparing optionals checks existence and content at once. In the completed cases the content
    // is the original noise, which also proves the round trip through squeeze and unsqueeze.
    EXPECT_EQ(HostFile(t, "c/big.dat"), c.after) << c.what;
  }
}

// Drive D for the hunt, walked D:, D:\OLD (A.BAK, then DEEP), D:\SUB, D:\ZZ.
const Fixture kHuntTree = {
    {.path = "c/here.txt"}, {.path = "d/old/a.bak"}, {.path = "d/old/deep/"},
    {.path = "d/sub/"},     {.path = "d/zz/"},
};

TEST(ProgressScreens, HuntShowsItsPaceAndEndsOnEscape) {
  const std::string drives = "C={root}/c:size=1000000:free=250000,D={root}/d";
  // The drive answer D is not echoed: the expected text goes from "drive:" straight to the line
  // breaks.
  const std::string start = StartOf("C:\\", 1000000, 250000, 1) + Line(1, "HERE.TXT", Rest(0)) +
                            "H\n\r\n\rEnter name of file or wildcard to hunt: *.BAK\n\rHunt for "
                            "file(s) on which drive:\n\r\n\r";
  const std::string back = Line(1, "HERE.TXT", Rest(0));
  const std::string found = "\n\r\n\rFound D:\\OLD\\A.BAK . Continue Search (Y/N)?\a ";
  // A negative rate leaves the rate out, as in the counts expected for the first two directories.
  auto pace = [](int n, int rate) {
    std::string s = "Directories searched: " + std::to_string(n);
    return rate < 0 ? s : s + ", " + std::to_string(rate) + " a second";
  };
  const std::string steps = "FILEWARD_PROGRESS_STEP_MS=400";
  // The count follows the walk: D: is 1, OLD 2, DEEP 3, SUB 4 and ZZ 5. The Found question breaks
  // the line after 2, so a second Progress starts on a new line at 3, and the final drawing
  // repeats 5. In the last row ESC takes effect after directory 1, so OLD is never searched and
  // A.BAK not found.
  RunRows({
      {"off: a Searching line for each directory",
       kHuntTree,
       {.keys = "H*.BAK\rDYX", .drives = drives, .env = {steps}},
       start + "\n\rSearching --> D:\n\rSearching --> D:\\OLD" + found + "Y" +
           "\n\rSearching --> D:\\OLD\\DEEP\n\rSearching --> D:\\SUB\n\rSearching --> D:\\ZZ" +
           Msg("File not found.") + back},
      {"on: one pace line, drawn again after each Found question and ended with its count",
       kHuntTree,
       {.keys = "H*.BAK\rDYX", .drives = drives, .env = {kOn, steps}},
       start + Progress({pace(1, -1), pace(2, -1)}) + found + "Y" +
           Progress({pace(3, 2), pace(4, 2), pace(5, 2), pace(5, 2)}) + Msg("File not found.") +
           back},
      {"on: ESC ends the hunt before the next directory, without File not found.",
       kHuntTree,
       {.keys = "H*.BAK\rD\x1bX", .drives = drives, .env = {kOn, steps}},
       start + Progress({pace(1, -1), pace(1, -1) + ", stopped."}) + back},
  });
}

TEST(ProgressScreens, AValueOtherThanOnOrOffIsRefusedAtStartUp) {
  TempTree tree(kCopyTree);
  // Both valid words must start without a message; this guards against a check that refuses
  // everything.
  for (const char* value : {"on", "off"}) {
    const RunResult r = RunFileward(
        tree, {.keys = "X", .drives = kDrives, .env = {std::string("FILEWARD_PROGRESS=") + value}});
    EXPECT_EQ(r.exit_code, 1) << value;
    EXPECT_EQ(r.err, "") << value;
  }
  // The refusal must come before the first screen, hence the empty output, and its exit code 3
  // differs from the 1 of a run left with X.
  const RunResult r =
      RunFileward(tree, {.keys = "X", .drives = kDrives, .env = {"FILEWARD_PROGRESS=yes"}});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "fileward: FILEWARD_PROGRESS: 'yes' is not on or off (leave it unset for off)\n");
  EXPECT_EQ(r.exit_code, 3);
}

}  // namespace
}  // namespace fw_test
