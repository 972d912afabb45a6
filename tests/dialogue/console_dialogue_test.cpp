// The console routines through the real console on pipes: each case runs in a
// child whose stdin holds the keys and whose output is captured.

#include "dialogue/console_dialogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "harness/transcript.h"

namespace fw {
namespace {

using fw_test::RunWithConsole;
using fw_test::SameOutput;

TEST(ConsoleOut, WritesCarriageReturnAfterEachLineFeed) {
  const auto r = RunWithConsole("", [] { ConsoleOut("A\nB\n"); });
  EXPECT_TRUE(SameOutput("A\n\rB\n\r", r.out));
  EXPECT_EQ(r.exit_code, 0);
}

TEST(ShowMessage, StandsAloneWithABell) {
  const auto r = RunWithConsole("", [] { ShowMessage("Disk is Full."); });
  EXPECT_TRUE(SameOutput("\n\r\n\rDisk is Full.\a\n\r\n\r", r.out));
}

// Line input: what it returns, what the buffer holds and what the screen shows.
struct LineCase {
  const char* keys;
  int max;
  const char* shown;  // what the screen shows, then "|" and the result text and count
};

TEST(LineInput, EditsAndEnds) {
  const LineCase cases[] = {
      {"abc\bd\r", 12, "ABC\b \bD|ABD|3"},
      {"\r", 12, "|<>|0"},
      {"ab\x1b", 12, "AB|<>|0"},             // ESC: empty, the typing stays
      {"my file\r", 12, "MYFILE|MYFILE|6"},  // blanks are refused
      {"1234567890123\b4\r", 12, "123456789012\b \b4|123456789014|12"},
      {"\b\bz\r", 4, "Z|Z|1"},  // backspace at 0 does nothing
  };
  for (const auto& c : cases) {
    const int max = c.max;
    const auto r = RunWithConsole(c.keys, [max] {
      char buf[256];
      const int n = LineInput(buf, max);
      fw_test::ChildPrintf("|%s|%d", n == 0 ? "<>" : buf, n);
    });
    EXPECT_TRUE(SameOutput(c.shown, r.out)) << fw_test::Visible(c.keys);
  }
}

TEST(YesNoQuestion, EchoesAndAnswers) {
  struct Case {
    const char* keys;
    const char* out;
  } cases[] = {{"y", "Y|89"}, {"N", "N|78"}, {"\r", "\r|0"}, {"q", "Q|0"}};
  for (const auto& c : cases) {
    const auto r = RunWithConsole(c.keys, [] {
      const int a = YesNoQuestion();
      fw_test::ChildPrintf("|%d", a);
    });
    EXPECT_TRUE(SameOutput(c.out, r.out)) << c.keys;
  }
}

TEST(KeyTest, KeepsTheKeyForTheNextReadUntilReplaced) {
  const auto r = RunWithConsole("ab", [] {
    const int t = KeyTest();     // takes 'a'
    const int k = RawKeyRead();  // gets it back
    const int t2 = KeyTest();    // takes 'b'
    const int t3 = KeyTest();    // nothing more: replaces 'b' with none
    fw_test::ChildPrintf("%d %d %d %d", t, k, t2, t3);
  });
  EXPECT_TRUE(SameOutput("97 97 98 0", r.out));
}

TEST(KeyReader, UpperCasesLettersOnly) {
  const auto r = RunWithConsole("a{z1", [] {
    int keys[4];
    for (int& k : keys) k = KeyReader();
    fw_test::ChildPrintf("%c%c%c%c", keys[0], keys[1], keys[2], keys[3]);
  });
  EXPECT_TRUE(SameOutput("A{Z1", r.out));
}

TEST(KeyReader, EndOfInputEndsTheProgramAsX) {
  const auto r = RunWithConsole("", [] { KeyReader(); });
  EXPECT_EQ(r.exit_code, 1);
}

}  // namespace
}  // namespace fw
