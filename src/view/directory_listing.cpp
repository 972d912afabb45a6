#include "view/directory_listing.h"

#include <cstdio>
#include <memory>

#include "dialogue/console_dialogue.h"
#include "table/file_table.h"

namespace fw {
namespace {

constexpr int kNamesPerLine = 6;
constexpr int kNamesPerPause = 138;  // 23 full lines
constexpr int kEscape = 0x1B;

}  // namespace

void DirectoryListing(std::string path, const SortOrder& order) {
  ConsoleOut("\nPress ESC anytime to abort list. .\n\n");
  ConsoleOut("Directory of ");
  ConsoleOut(path.c_str());
  ConsoleOut("\n");
  if (path.empty() || path.back() != '\\') path += '\\';
  path += "*.*";

  // A table of its own: the run's table keeps the current directory's names
  // whatever happens here, a critical error included.
  const auto listed = std::make_unique<FileTable>();
  DirectoryRead(path, order, *listed);
  for (int n = 0; n < listed->count();) {
    if (KeyTest() == kEscape) break;
    if (n % kNamesPerLine == 0) ConsoleOut("\n");
    char name[16];
    std::snprintf(name, sizeof name, "%-13s", listed->entry(n).name);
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
