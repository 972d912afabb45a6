// Tags, retag and the selection prompt at the level of the routines, for what no
// built command reaches yet (entries marked copied by a copy, the selection
// prompt).

#include "table/tags.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "harness/transcript.h"
#include "table/file_table.h"

namespace fw {
namespace {

// The marks by the letters the cases are written with: ' ', T and A.
Mark MarkOf(char letter) {
  return letter == 'T' ? Mark::kTagged : letter == 'A' ? Mark::kCopied : Mark::kUntagged;
}

// Gives the marks back as letters, so a test can print a table's state as text. It has no default
// branch, which lets a compiler warn when a new mark is added without a letter.
char LetterOf(Mark mark) {
  switch (mark) {
    case Mark::kTagged:
      return 'T';
    case Mark::kCopied:
      return 'A';
    case Mark::kDeleted:
      return 'D';
    case Mark::kUntagged:
      break;
  }
  return ' ';
}

// A table in C:\ of 100-byte files with the given marks, and SINGLE-FILE settings.
struct TableRun {
  // Members are initialized in the order they are declared, so the table and the settings must
  // stay above the context built from them.
  FileTable table;
  RunSettings settings;
  CommandContext context{table, settings};

  explicit TableRun(std::initializer_list<std::pair<const char*, char>> entries) {
    for (const auto& [name, mark] : entries) {
      FileEntry e;
      std::strncpy(e.name, name, sizeof e.name - 1);
      e.attr = 0x20;
      // June 15, 1990 as a packed date. The time is left alone and shows as 0:00a in the expected
      // lines.
      e.date = (10 << 9) | (6 << 5) | 15;
      e.size = 100;
      e.mark = MarkOf(mark);
      table.Append(e);
    }
    table.set_current_dir("C:\\");
  }
};

// The echo and the answer are checked in one string: what the prompt printed, then "|" and the
// result. A lower-case key is echoed in upper case, and ESC as its arrow glyph. A key that is no
// answer is still echoed but ends the prompt with no result.
TEST(SelectionPrompt, AnswersTagged_Untagged_OrNothing) {
  struct Case {
    const char* key;
    const char* result;
    const char* echoed;
  } cases[] = {{"t", "T", "T"},
               {"U", " ", "U"},
               {"\r", "none", "\r"},
               {"\x1b", "none", "\xE2\x86\x90"},
               {"x", "none", "X"}};
  for (const auto& c : cases) {
    const auto r = fw_test::RunWithConsole(c.key, [] {
      const std::optional<Mark> answer = SelectionPrompt("Copy");
      // Untagged is a real answer and prints as a blank, so it has to be told apart from an empty
      // optional, which prints "none".
      if (answer)
        fw_test::ChildPrintf("|%c", LetterOf(*answer));
      else
        fw_test::ChildPrintf("|none");
    });
    EXPECT_TRUE(fw_test::SameOutput(std::string("\n\r\n\rCopy tagged or untagged files (T/U)? ") +
                                        c.echoed + "\n\r|" + c.result,
                                    r.out))
        << fw_test::Visible(c.key);
  }
}

TEST(RetagCommand, TurnsCopiedBackIntoTaggedAndKeepsTheTotal) {
  const auto r = fw_test::RunWithConsole("", [] {
    const auto run = std::make_unique<TableRun>(std::initializer_list<std::pair<const char*, char>>{
        {"A.TXT", 'A'}, {"B.TXT", ' '}, {"C.TXT", 'A'}, {"D.TXT", 'T'}});
    FileTable& table = run->table;
    // The two copied files and the tagged one, 100 bytes each. Retagging must not add the copied
    // ones again, which would give 500.
    table.set_tag_total(300);
    // Starts on B.TXT, which is not retagged. The pointer must be back at 1 afterwards although
    // lines for entries 1 and 3 were shown.
    table.set_pointer(1);
    RetagCommand(run->context, 'A');
    fw_test::ChildPrintf("|%d %lld %c%c%c%c", table.pointer(),
                         static_cast<long long>(table.tag_total()), LetterOf(table.entry(0).mark),
                         LetterOf(table.entry(1).mark), LetterOf(table.entry(2).mark),
                         LetterOf(table.entry(3).mark));
  });
  EXPECT_TRUE(fw_test::SameOutput(
      "\n\r1    C:A.TXT        Jun 15,1990  0:00a [ARC] (   100) S *:   Retagging!!"
      "\n\r3    C:C.TXT        Jun 15,1990  0:00a [ARC] (   100) S *:   Retagging!!"
      "|1 300 T TT",
      r.out));
}

// Tries both directions on a copied entry: tagging must not raise the total to 200, and untagging
// must not take it to 0.
TEST(SetMark, LeavesCopiedEntriesAlone) {
  const auto r = fw_test::RunWithConsole("", [] {
    const auto run = std::make_unique<TableRun>(
        std::initializer_list<std::pair<const char*, char>>{{"A.TXT", 'A'}});
    FileTable& table = run->table;
    table.set_tag_total(100);
    table.set_pointer(0);
    SetMark(run->context, Mark::kTagged, true);
    SetMark(run->context, Mark::kUntagged, true);
    fw_test::ChildPrintf("|%c %lld", LetterOf(table.entry(0).mark),
                         static_cast<long long>(table.tag_total()));
  });
  // An exact match from the first character, so it also proves that neither call printed a message
  // or a redrawn line.
  EXPECT_EQ(r.out, "|A 100");
}

}  // namespace
}  // namespace fw
