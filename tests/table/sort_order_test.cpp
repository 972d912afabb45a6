/*
 * Checks the order of table entries at two levels. The comparison is tested pair by pair for its
 * exact result, then whole tables are sorted in place and their names read back in order. The
 * entries are built with neutral defaults, so a case spells out just the fields that matter to it.
 * Sorting changes the table itself, so names needed for a later comparison have to be copied out
 * first.
 */
#include "table/sort_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace fw {
namespace {

FileEntry Entry(const char* name, uint16_t date = 0, uint16_t time = 0, uint64_t size = 0,
                uint8_t attr = 0x20) {
  FileEntry e;
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.date = date;
  e.time = time;
  e.size = size;
  e.attr = attr;
  return e;
}

// The year sits above the month and the month above the day, so comparing two packed dates as
// plain numbers puts them in calendar order.
constexpr uint16_t Date(int y, int m, int d) {
  return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d);
}
constexpr uint16_t Time(int h, int m) { return static_cast<uint16_t>((h << 11) | (m << 5)); }

// The expected result is exactly -1, 0 or +1; a comparison that returned another value of the
// right sign would fail.
struct CompareCase {
  FileEntry a, b;
  char key;
  bool descending;
  int result;
};

// The sort order of the sort command's answers: key N, D or S, and descending.
SortOrder OrderOf(char key, bool descending = false) {
  // A letter other than D or S selects the name key, so a mistyped key in a case would quietly
  // test names.
  return SortOrder{key == 'D'   ? SortKey::kDate
                   : key == 'S' ? SortKey::kSize
                                : SortKey::kName,
                   descending ? SortDirection::kDescending : SortDirection::kAscending};
}

TEST(CompareEntries, OrdersByKeyAndFallsBackToTheName) {
  const FileEntry morning = Entry("B", Date(1990, 5, 1), Time(9, 0));
  const FileEntry evening = Entry("A", Date(1990, 5, 1), Time(17, 0));
  const FileEntry next_day = Entry("A", Date(1990, 5, 2), Time(1, 0));
  // Descending turns round the fallback too: X and Y with equal date and time give -1 ascending
  // and +1 descending. The "." dated 2000 against A dated 1981 would be +1 by date, so its -1
  // proves that the name decided. For the last case, 0xE9 is 233 unsigned and sorts after Z (90);
  // as a signed char it would be -23 and sort before it.
  const CompareCase cases[] = {
      {Entry("A.B"), Entry("AB"), 'N', false, -1},  // '.' sorts below letters
      {Entry("AB"), Entry("A.B"), 'N', false, +1},
      {Entry("SAME"), Entry("SAME"), 'N', false, 0},
      {Entry("A"), Entry("B"), 'N', true, +1},
      {morning, evening, 'D', false, -1},  // same day: time decides
      {morning, evening, 'D', true, +1},
      {evening, next_day, 'D', false, -1},  // date before time
      {Entry("X", Date(1990, 1, 1), Time(1, 0)), Entry("Y", Date(1990, 1, 1), Time(1, 0)), 'D',
       false, -1},  // equal date and time: name
      {Entry("X", Date(1990, 1, 1), Time(1, 0)), Entry("Y", Date(1990, 1, 1), Time(1, 0)), 'D',
       true, +1},
      {Entry("BIG", 0, 0, 5'000'000'000ull), Entry("SMALL", 0, 0, 10), 'S', false, +1},
      {Entry("A", 0, 0, 7), Entry("B", 0, 0, 7), 'S', false, -1},
      {Entry("A", 0, 0, 7), Entry("B", 0, 0, 7), 'S', true, +1},
      // "." and ".." go by name whatever the key, and descending reverses that too.
      {Entry(".", 0, 0, 0, 0x10), Entry("A", 0, 0, 0), 'S', false, -1},
      {Entry(".", Date(2000, 1, 1), 0, 0, 0x10), Entry("A", Date(1981, 1, 1)), 'D', false, -1},
      {Entry(".", 0, 0, 0, 0x10), Entry("..", 0, 0, 0, 0x10), 'N', false, -1},
      {Entry(".", 0, 0, 0, 0x10), Entry("A"), 'N', true, +1},
      {Entry("\xE9", 0, 0, 0), Entry("Z"), 'N', false, +1},  // bytes compare unsigned
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareEntriesBy(c.a, c.b, OrderOf(c.key, c.descending)), c.result)
        << c.a.name << " vs " << c.b.name << " key " << c.key << (c.descending ? " desc" : "");
}

std::vector<std::string> Names(const std::vector<FileEntry>& v) {
  std::vector<std::string> out;
  for (const auto& e : v) out.push_back(e.name);
  return out;
}

TEST(SortEntries, PutsDotEntriesFirstAscendingAndLastDescending) {
  // The sizes run against the alphabet, ZED 1, MID 5, ALPHA 9, so a sort that ignored the key
  // would give another order.
  std::vector<FileEntry> table = {Entry("ZED", 0, 0, 1), Entry("..", 0, 0, 0, 0x10),
                                  Entry("ALPHA", 0, 0, 9), Entry(".", 0, 0, 0, 0x10),
                                  Entry("MID", 0, 0, 5)};
  SortEntries(table.data(), static_cast<int>(table.size()), OrderOf('S'));
  EXPECT_EQ(Names(table), (std::vector<std::string>{".", "..", "ZED", "MID", "ALPHA"}));
  // Works on the ascending result of the first sort, so the input here is fully reversed. The two
  // dot entries swap as well, leaving "." last.
  SortEntries(table.data(), static_cast<int>(table.size()), OrderOf('S', true));
  EXPECT_EQ(Names(table), (std::vector<std::string>{"ALPHA", "MID", "ZED", "..", "."}));
}

TEST(SortEntries, EndsAndKeepsEveryEntryWhenTheOrderIsInconsistent) {
  // Names below '.' against "." by date have no consistent order; the sort must
  // still end with the same entries.
  std::vector<FileEntry> table;
  // If "." goes by name and the others by date, a cycle appears: E of round 0 (date 78) is before
  // !A of round 20 (date 140), !A is before ".", and "." is before E. The standard library's sorts
  // make no promises for such an order.
  const char* names[] = {"!A", "#B", "$C", "-D", ".", "..", "E", "F", "!G", "-H"};
  for (int round = 0; round < 40; ++round)
    for (int i = 0; i < 10; ++i)
      table.push_back(Entry(names[i], static_cast<uint16_t>(round * 7 + i * 13), 0));
  auto before = Names(table);
  SortEntries(table.data(), static_cast<int>(table.size()), OrderOf('D'));
  auto after = Names(table);
  // The resulting order is not defined, so both name lists are sorted and compared as multisets.
  // With 40 copies of ten names, an entry lost and another duplicated would still show.
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(before, after);
}

}  // namespace
}  // namespace fw
