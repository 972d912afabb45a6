#include "fileops/delete.h"

#include <string>

#include "dialogue/console_dialogue.h"
#include "fileops/walk_tree.h"
#include "platform/attributes.h"
#include "platform/directories.h"
#include "platform/file_layer.h"
#include "table/file_table.h"
#include "table/screen_lines.h"
#include "table/tags.h"

namespace fw {
namespace {

// The tag total counts every entry marked 'T' or 'A'; an entry that is gone
// leaves it at once, so that a command abandoned before its compaction does not
// leave the total counting files that no longer exist.
void MarkDeleted(FileEntry& e) {
  if (e.mark == 'T' || e.mark == 'A') g_tag_total -= static_cast<int64_t>(e.size);
  e.mark = 'D';
}

}  // namespace

bool RemoveDirectoryEntry(int index) {
  const FileEntry& e = g_file_table[index];
  const std::string path = PathInCurrentDir(e.name);
  ConsoleOut(("\nRemoving --> " + path).c_str());
  if (dos::RemoveDirectory(path) == 0) return true;
  ConsoleOut(
      (std::string("\n") + e.name + " has files in it. Do you wish for me to delete them (Y/N)? ")
          .c_str());
  if (YesNoQuestion() != 'Y') return false;
  WalkTree(path.c_str(), WalkMode::kDelete);
  return dos::RemoveDirectory(path) == 0;
}

void DeleteOneEntry(int index, bool ask) {
  FileEntry& e = g_file_table[index];
  if (ask) {
    ConsoleOut((std::string("\nDelete ") + e.name + " (Y/N)? ").c_str());
    if (YesNoQuestion() != 'Y') return;
  }
  if (e.attr & dos::kAttrDirectory) {
    if (e.name[0] == '.') return;
    if (RemoveDirectoryEntry(index)) MarkDeleted(e);
    return;
  }
  const std::string path = PathInCurrentDir(e.name);
  if (dos::FileDelete(path) == 0) {
    MarkDeleted(e);
    return;
  }
  if (!(e.attr & dos::kAttrReadOnly)) return;
  ConsoleOut((std::string("\n") + e.name + " is READ ONLY. Delete anyway (Y/N)? ").c_str());
  if (YesNoQuestion() != 'Y') return;
  // Only a file that is really gone leaves the table: dropping one the disk
  // still refused would report a failure as success. A refused file keeps the
  // attributes it had.
  if (dos::FileDeleteClearingAttributes(path) == 0) MarkDeleted(e);
}

void CompactTable(int saved_pointer) {
  int kept = 0;
  for (int i = 0; i < g_file_count; ++i) {
    if (g_file_table[i].mark == 'D') continue;
    if (kept != i) g_file_table[kept] = g_file_table[i];
    ++kept;
  }
  if (kept == g_file_count) return;
  g_file_count = kept;
  if (saved_pointer >= 0 && saved_pointer < kept) {
    g_file_pointer = saved_pointer;
  } else {
    g_file_pointer = kept > 0 ? 0 : -1;
  }
  ConsoleOut("\n\n");
  ShowStatusHeader();
}

void DeleteCommand(int) {
  const int saved_pointer = g_file_pointer;
  ConsoleOut("\n");
  if (g_file_set_mode != 'M') {
    DeleteOneEntry(g_file_pointer, true);
  } else if (const int mark = SelectionPrompt("Delete"); mark != 0) {
    ConsoleOut("\nDo you wish to be prompted (Y/N)? ");
    const int prompted = YesNoQuestion();
    if (prompted == 'Y' || prompted == 'N') {
      for (int i = 0; i < g_file_count; ++i) {
        if (g_file_table[i].mark != mark) continue;
        if (prompted == 'N')
          ConsoleOut((std::string("\nDeleting --> ") + g_file_table[i].name).c_str());
        DeleteOneEntry(i, prompted == 'Y');
      }
    }
  }
  CompactTable(saved_pointer);
}

}  // namespace fw
