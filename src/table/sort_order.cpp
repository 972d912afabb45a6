/*
 * Compares table entries by name, date or size and puts the file table in that order.
 * CompareEntriesBy picks the key and applies the direction, SortEntries sorts with it, and
 * SortCommand stores the user's choice in the shared settings before sorting the table. Since ties
 * on date or size end in a name comparison, entries compare equal only when their names do.
 */
#include "table/sort_order.h"

#include <algorithm>

#include "dialogue/console_dialogue.h"

namespace fw {

namespace {

int CompareNames(const FileEntry& a, const FileEntry& b) {
  for (int i = 0; i < 13; ++i) {
    const auto ca = static_cast<unsigned char>(a.name[i]);
    const auto cb = static_cast<unsigned char>(b.name[i]);
    // Bytes compare as unsigned, so 0x80 and above sort after ASCII instead of before it.
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

template <typename T>
int CompareNumbers(T a, T b) {
  return a == b ? 0 : (a > b ? 1 : -1);
}

}  // namespace

int CompareEntriesBy(const FileEntry& a, const FileEntry& b, const SortOrder& order) {
  int raw;
  if (a.name[0] == '.' || b.name[0] == '.') {
    raw = CompareNames(a, b);
  } else if (order.key == SortKey::kDate) {
    raw = CompareNumbers(a.date, b.date);
    if (raw == 0) raw = CompareNumbers(a.time, b.time);
    if (raw == 0) raw = CompareNames(a, b);
  } else if (order.key == SortKey::kSize) {
    raw = CompareNumbers(a.size, b.size);
    if (raw == 0) raw = CompareNames(a, b);
  } else {
    raw = CompareNames(a, b);
  }
  // Negating is enough because raw is only ever -1, 0 or 1; it reverses the dot names too.
  return order.direction == SortDirection::kDescending ? -raw : raw;
}

void SortEntries(FileEntry* entries, int count, const SortOrder& order) {
  // A heap sort: in place, and it only ever moves between valid positions, so an
  // inconsistent order (names below '.' against "." in date or size order) cannot
  // make it run past the table, which a quicksort's unguarded scans could.
  auto less = [&order](const FileEntry& a, const FileEntry& b) {
    return CompareEntriesBy(a, b, order) < 0;
  };
  std::make_heap(entries, entries + count, less);
  std::sort_heap(entries, entries + count, less);
}

void SortFileTable(FileTable& table, const SortOrder& order) {
  SortEntries(table.begin(), table.count(), order);
}

void SortCommand(CommandContext& context, int /*key*/) {
  ConsoleOut("\n\nSort by Name,Date,or Size (N/D/S)? ");
  const int by = KeyReader();
  if (by != 'N' && by != 'D' && by != 'S') return;
  CharOut(static_cast<char>(by));
  ConsoleOut("\nAscending or Descending (A/D)? ");
  const int order = KeyReader();
  // The settings are written only after this second check, so D followed by a wrong order key
  // leaves the old sort in place.
  if (order != 'A' && order != 'D') return;
  CharOut(static_cast<char>(order));
  SortOrder& sort = context.settings.sort;
  sort.direction = order == 'D' ? SortDirection::kDescending : SortDirection::kAscending;
  sort.key = by == 'D' ? SortKey::kDate : by == 'S' ? SortKey::kSize : SortKey::kName;
  ConsoleOut("\nSorting files.\n");
  SortFileTable(context.table, sort);
  // The pointer is a position, and after sorting the old position may hold another entry.
  context.table.set_pointer(0);
}

}  // namespace fw
