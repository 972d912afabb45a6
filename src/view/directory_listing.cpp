#include "view/directory_listing.h"

#include <cstdio>
#include <memory>

#include "dialogue/console_dialogue.h"
#include "table/file_table.h"
#include "table/screen_lines.h"

namespace fw {
namespace {

constexpr int kNamesPerLine = 6;
constexpr int kNamesPerPause = 138;  // 23 full lines
constexpr int kEscape = 0x1B;

}  // namespace

void DirectoryListing(std::string path, const SortOrder& order, NameDisplay names) {
  ConsoleOut("\nPress ESC anytime to abort list. .\n\n");
  ConsoleOut("Directory of ");
  ConsoleOut(path.c_str());
  ConsoleOut("\n");
  if (path.empty() || path.back() != '\\') path += '\\';
  path += "*.*";

  // A table of its own: the run's table keeps the current directory's names
  // whatever happens here, a critical error included.
  const auto listed = std::make_unique<FileTable>();
  listed->set_keeps_long_names(names == NameDisplay::kLong);
  DirectoryRead(path, order, *listed);
  // The entries of the row being written, whose long names go under it.
  int row[kNamesPerLine];
  int in_row = 0;
  for (int n = 0; n < listed->count();) {
    if (KeyTest() == kEscape) break;
    if (n % kNamesPerLine == 0) {
      ShowLongNameLines(*listed, row, in_row);
      in_row = 0;
      ConsoleOut("\n");
    }
    char name[16];
    std::snprintf(name, sizeof name, "%-13s", listed->entry(n).name);
    ConsoleOut(name);
    row[in_row++] = n;
    ++n;
    if (n % kNamesPerPause == 0) {
      ShowLongNameLines(*listed, row, in_row);
      in_row = 0;
      ConsoleOut("\nPress any key to continue list.");
      RawKeyRead();
      ConsoleOut("\n");
    }
  }
  if (in_row > 0 && listed->count() > 0) ShowLongNameLines(*listed, row, in_row);
}

}  // namespace fw
