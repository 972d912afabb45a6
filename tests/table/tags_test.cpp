// Tags, retag and the selection prompt at the level of the routines, for what no
// built command reaches yet (entries marked 'A' by a copy, the selection prompt).

#include "table/tags.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "harness/transcript.h"
#include "table/file_table.h"

namespace fw {
namespace {

void Fill(std::initializer_list<std::pair<const char*, char>> entries) {
  g_file_count = 0;
  for (const auto& [name, mark] : entries) {
    FileEntry& e = g_file_table[g_file_count++];
    e = FileEntry{};
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.attr = 0x20;
    e.date = (10 << 9) | (6 << 5) | 15;
    e.size = 100;
    e.mark = mark;
  }
  g_current_dir = "C:\\";
  g_file_set_mode = 'S';
}

TEST(SelectionPrompt, AnswersTagged_Untagged_OrNothing) {
  struct Case {
    const char* key;
    int result;
    const char* echoed;
  } cases[] = {{"t", 'T', "T"},
               {"U", ' ', "U"},
               {"\r", 0, "\r"},
               {"\x1b", 0, "\xE2\x86\x90"},
               {"x", 0, "X"}};
  for (const auto& c : cases) {
    const auto r = fw_test::RunWithConsole(c.key, [] {
      const int answer = SelectionPrompt("Copy");
      fw_test::ChildPrintf("|%d", answer);
    });
    EXPECT_TRUE(fw_test::SameOutput(std::string("\n\r\n\rCopy tagged or untagged files (T/U)? ") +
                                        c.echoed + "\n\r|" + std::to_string(c.result),
                                    r.out))
        << fw_test::Visible(c.key);
  }
}

TEST(RetagCommand, TurnsCopiedBackIntoTaggedAndKeepsTheTotal) {
  const auto r = fw_test::RunWithConsole("", [] {
    Fill({{"A.TXT", 'A'}, {"B.TXT", ' '}, {"C.TXT", 'A'}, {"D.TXT", 'T'}});
    g_tag_total = 300;
    g_file_pointer = 1;
    RetagCommand('A');
    fw_test::ChildPrintf("|%d %lld %c%c%c%c", g_file_pointer, static_cast<long long>(g_tag_total),
                         g_file_table[0].mark, g_file_table[1].mark, g_file_table[2].mark,
                         g_file_table[3].mark);
  });
  EXPECT_TRUE(fw_test::SameOutput(
      "\n\r1    C:A.TXT        Jun 15,1990  0:00a [ARC] (   100) S *:   Retagging!!"
      "\n\r3    C:C.TXT        Jun 15,1990  0:00a [ARC] (   100) S *:   Retagging!!"
      "|1 300 T TT",
      r.out));
}

TEST(SetMark, LeavesCopiedEntriesAlone) {
  const auto r = fw_test::RunWithConsole("", [] {
    Fill({{"A.TXT", 'A'}});
    g_tag_total = 100;
    g_file_pointer = 0;
    SetMark('+', true);
    SetMark('-', true);
    fw_test::ChildPrintf("|%c %lld", g_file_table[0].mark, static_cast<long long>(g_tag_total));
  });
  EXPECT_EQ(r.out, "|A 100");
}

}  // namespace
}  // namespace fw
