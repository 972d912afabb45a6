/*
 * Shows the entry at the file pointer. A directory is handed to the listing and the command ends
 * at once; a file is opened, held in the view_file slot and paged until ESC. ShowPage is ShowLine
 * repeated, and both work on one ViewState, so a single-line step goes on where the last page
 * stopped and the end of the file holds for both.
 */
#include "view/viewer.h"

#include <string>

#include "dialogue/console_dialogue.h"
#include "dialogue/work_files.h"
#include "platform/attributes.h"
#include "platform/file_layer.h"
#include "table/file_table.h"
#include "view/directory_listing.h"
#include "view/expand_line.h"
#include "view/line_reader.h"

namespace fw {
namespace {

constexpr int kPageLines = 21;
constexpr int kViewLimit = 80;  // 79 characters and the NUL
constexpr int kEscape = 0x1B;

struct ViewState {
  LineReader& reader;
  bool wordstar = false;
  // Cleared by the first read that gives 0 characters; after that both keys print nothing and the
  // loop just waits for ESC.
  bool more_lines = true;
  char line[kViewLimit + 1] = {};
  std::string expanded{};
};

void ShowLine(ViewState& v) {
  if (!v.more_lines) return;
  const int n = v.reader.ReadLine(v.line, kViewLimit);
  v.more_lines = n > 0;
  TextOut(ExpandLine(std::string_view(v.line, static_cast<size_t>(n)), v.wordstar, v.expanded));
  if (n == 0) ShowMessage("End of file.");
}

void ShowPage(ViewState& v) {
  for (int i = 0; i < kPageLines && v.more_lines; ++i) ShowLine(v);
}

// The directory the entry names: "." the current one, ".." its parent (the bare
// drive, as C:, for a first-level directory), anything else below it.
std::string DirectoryOfEntry(const FileTable& table, const char* name) {
  const std::string entry = name;
  if (entry == ".") return table.current_dir();
  if (entry == "..") {
    std::string path = table.current_dir();
    const size_t cut = path.rfind('\\');
    // C:\W becomes C: and C:\A\B becomes C:\A.
    if (cut != std::string::npos) path.erase(cut);
    return path;
  }
  return table.PathInCurrentDir(name);
}

}  // namespace

void ViewCommand(CommandContext& context, int command_key) {
  RunSettings& settings = context.settings;
  // Stored in the shared settings before the entry is looked at, so the flag changes even when a
  // directory is listed or the open fails.
  settings.wordstar = command_key == 'W' ? WordStar::kOn : WordStar::kOff;
  FileTable& table = context.table;
  const FileEntry& entry = table.current();
  if (entry.attr & dos::kAttrDirectory) {
    DirectoryListing(DirectoryOfEntry(table, entry.name), settings.sort, settings.names);
    ConsoleOut("\n\n");
    return;
  }
  const int handle = dos::FileOpen(entry.name, dos::kOpenRead);
  if (handle < 0) {
    DiskChangeRecovery(table, settings.sort);
    return;
  }
  // The guard closes the handle on a normal return; a critical error leaves it in the slot for the
  // report's clean-up.
  SlotGuard view(g_work_files.view_file);
  view.Hold(handle);
  LineReader reader(handle);
  ViewState v{reader, settings.wordstar == WordStar::kOn};
  ShowMessage("Press space bar to view next page, ESC to quit, any other key for next line");
  ShowPage(v);
  for (;;) {
    const int key = KeyReader();
    if (key == kEscape) break;
    if (key == ' ')
      ShowPage(v);
    else
      ShowLine(v);
  }
}

}  // namespace fw
