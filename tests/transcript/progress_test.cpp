// FILEWARD_PROGRESS=on: the progress line of a long copy, squeeze and
// unsqueeze (drawn again with carriage returns only, wiped at the end, left
// with ", stopped." when ESC stops the file), what ESC leaves on the disk, and
// the hunt's pace line in place of its Searching lines. The test clock
// (FILEWARD_PROGRESS_STEP_MS) makes "a second has passed" happen at fixed
// points; with the setting off the same runs write today's bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "harness/screens.h"
#include "harness/transcript.h"
#include "harness/transcript_rows.h"

namespace fw_test {
namespace {

const std::string kDrives = "C={root}/c:size=1000000:free=250000,D={root}/d";
const std::string kOn = "FILEWARD_PROGRESS=on";
// Every reading of the progress clock a second after the one before: the line
// appears at the first block and is drawn again at every block.
const std::string kSecondSteps = "FILEWARD_PROGRESS_STEP_MS=1000";

// Copies move up to 1 MiB a call between two host files.
constexpr int kBig = 3000000;
const Fixture kCopyTree = {{.path = "c/big.dat", .size = kBig}, {.path = "d/"}};

const std::string kCopyStart = StartOf("C:\\", 1000000, 250000, 1) + Line(1, "BIG.DAT", Rest(kBig));
const std::string kBack = Line(1, "BIG.DAT", Rest(kBig));
const std::string kAskCopy = "C\n\r\n\rCopy to what drive\\dir\\filename? D:\\";
const std::string kCopying = "\n\rCopying BIG.DAT         -->   D:\\BIG.DAT";

// The progress line: drawn below, then over itself; wiped with blanks.
std::string Progress(const std::vector<std::string>& steps) {
  std::string s = "\n\r";
  size_t width = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) s += "\r";
    s += steps[i];
    if (steps[i].size() < width) s.append(width - steps[i].size(), ' ');
    width = std::max(width, steps[i].size());
  }
  return s;
}
std::string Wiped(size_t width) { return "\r" + std::string(width, ' ') + "\r"; }
// The entry line after a wiped line: its line feed is the one already made.
std::string AfterWipe(const std::string& line) { return line.substr(2); }

std::string Tagged(long total) {
  char buf[48];
  std::snprintf(buf, sizeof buf, " (Tag file=%7ld)", total);
  return buf;
}

const std::string k34 = " 34%  1048576 of 3000000 bytes";
const std::string k69 = " 69%  2097152 of 3000000 bytes";
const std::string k100 = "100%  3000000 of 3000000 bytes";

TEST(ProgressScreens, CopyShowsItsProgressAndStopsOnEscape) {
  const std::string done = kCopyStart + kAskCopy + kCopying;
  RunRows({
      {"off: one Copying line, as ever (the test clock changes nothing)",
       kCopyTree,
       {.keys = "CD:\\\rX", .drives = kDrives, .env = {kSecondSteps}},
       done + kBack,
       1,
       {{.path = "d/big.dat", .kind = FileCheck::kFile}}},
      {"on: the line below, drawn again at each block and wiped; the screen goes on as off",
       kCopyTree,
       {.keys = "CD:\\\rX", .drives = kDrives, .env = {kOn, kSecondSteps}},
       done + Progress({k34, k69, k100}) + Wiped(k100.size()) + AfterWipe(kBack),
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
  auto line = [](int n, char mark) {
    return Line(n, n == 1 ? "ONE.DAT" : "TWO.DAT", Rest(kBig), 'M', mark);
  };
  RunRows({
      {"the stopped file is marked handled (#), the next keeps its tag (*) and is not copied",
       tree,
       {.keys = "M++CD:\\\rTN\x1b X", .drives = kDrives, .env = {kOn, kSecondSteps}},
       StartOf("C:\\", 1000000, 250000, 2) + Line(1, "ONE.DAT", Rest(kBig)) +
           "M MODE = MULTI-FILE" + line(1, ' ') + "+" + Tagged(kBig) + line(2, ' ') + "+" +
           Tagged(2 * kBig) + line(1, '*') +
           "C\n\r\n\rCopy to what drive\\dir? D:\\" + SelectionPrompt("Copy") +
           "T\n\rCopy with overwrite verification (Y/N)? N" +
           "\n\rCopying ONE.DAT         -->   D:\\ONE.DAT" + Progress({k34, k34 + ", stopped."}) +
           "\n\r" + line(1, '#') + " " + line(2, '*'),
       1,
       {{.path = "d/one.dat", .exists = false}, {.path = "d/two.dat", .exists = false}}},
  });
}

}  // namespace
}  // namespace fw_test
