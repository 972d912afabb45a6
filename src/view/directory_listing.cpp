#include "view/directory_listing.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "dialogue/console_dialogue.h"
#include "table/file_table.h"

namespace fw {
namespace {

constexpr int kNamesPerLine = 6;
constexpr int kNamesPerPause = 138;  // 23 full lines
constexpr int kEscape = 0x1B;

// The whole table is kept, not only the work buffer's 913 entries' worth, so
// that a full table comes back whole.
FileEntry g_kept_entries[kMaxFiles];

// Gives the table back on every way out, the critical error's included: a
// table left holding another directory's names would let the next command act
// on names that are not in the current directory.
class BorrowedTable {
 public:
  BorrowedTable() : count_(g_file_count), pointer_(g_file_pointer), pattern_(g_search_pattern) {
    std::copy(std::begin(g_file_table), std::end(g_file_table), g_kept_entries);
  }
  ~BorrowedTable() {
    std::copy(std::begin(g_kept_entries), std::end(g_kept_entries), g_file_table);
    g_file_count = count_;
    g_file_pointer = pointer_;
    g_search_pattern = pattern_;
  }
  BorrowedTable(const BorrowedTable&) = delete;
  BorrowedTable& operator=(const BorrowedTable&) = delete;

 private:
  int count_;
  int pointer_;
  std::string pattern_;
};

}  // namespace

void DirectoryListing(std::string path) {
  ConsoleOut("\nPress ESC anytime to abort list. .\n\n");
  ConsoleOut("Directory of ");
  ConsoleOut(path.c_str());
  ConsoleOut("\n");
  if (path.empty() || path.back() != '\\') path += '\\';
  path += "*.*";

  BorrowedTable borrowed;
  g_search_pattern = path;
  DirectoryRead();
  for (int n = 0; n < g_file_count;) {
    if (KeyTest() == kEscape) break;
    if (n % kNamesPerLine == 0) ConsoleOut("\n");
    char name[16];
    std::snprintf(name, sizeof name, "%-13s", g_file_table[n].name);
    ConsoleOut(name);
    ++n;
    if (n % kNamesPerPause == 0) {
      ConsoleOut("\nPress any key to continue list.");
      RawKeyRead();
      ConsoleOut("\n");
    }
  }
}

}  // namespace fw
