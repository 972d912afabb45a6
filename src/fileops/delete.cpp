#include "fileops/delete.h"

#include <optional>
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

// The tag total counts every entry marked tagged or copied; an entry that is
// gone leaves it at once, so that a command abandoned before its compaction does
// not leave the total counting files that no longer exist.
void MarkDeleted(FileTable& table, FileEntry& e) {
  if (e.mark == Mark::kTagged || e.mark == Mark::kCopied) {
    table.set_tag_total(table.tag_total() - static_cast<int64_t>(e.size));
  }
  e.mark = Mark::kDeleted;
}

}  // namespace

bool RemoveDirectoryEntry(const FileTable& table, int index) {
  const FileEntry& e = table.entry(index);
  const std::string path = table.PathInCurrentDir(e.name);
  ConsoleOut(("\nRemoving --> " + path).c_str());
  if (dos::RemoveDirectory(path) == 0) return true;
  ConsoleOut(
      (std::string("\n") + e.name + " has files in it. Do you wish for me to delete them (Y/N)? ")
          .c_str());
  if (YesNoQuestion() != 'Y') return false;
  WalkTree(path.c_str(), WalkMode::kDelete);
  return dos::RemoveDirectory(path) == 0;
}

void DeleteOneEntry(FileTable& table, int index, bool ask) {
  FileEntry& e = table.entry(index);
  if (ask) {
    ConsoleOut((std::string("\nDelete ") + e.name + " (Y/N)? ").c_str());
    if (YesNoQuestion() != 'Y') return;
  }
  if (e.attr & dos::kAttrDirectory) {
    if (e.name[0] == '.') return;
    if (RemoveDirectoryEntry(table, index)) MarkDeleted(table, e);
    return;
  }
  const std::string path = table.PathInCurrentDir(e.name);
  if (dos::FileDelete(path) == 0) {
    MarkDeleted(table, e);
    return;
  }
  if (!(e.attr & dos::kAttrReadOnly)) return;
  ConsoleOut((std::string("\n") + e.name + " is READ ONLY. Delete anyway (Y/N)? ").c_str());
  if (YesNoQuestion() != 'Y') return;
  // Only a file that is really gone leaves the table: dropping one the disk
  // still refused would report a failure as success. A refused file keeps the
  // attributes it had.
  if (dos::FileDeleteClearingAttributes(path) == 0) MarkDeleted(table, e);
}

void CompactTable(FileTable& table, int saved_pointer) {
  if (table.Drop(Mark::kDeleted) == 0) return;
  const int kept = table.count();
  if (saved_pointer >= 0 && saved_pointer < kept) {
    table.set_pointer(saved_pointer);
  } else {
    table.set_pointer(kept > 0 ? 0 : -1);
  }
  ConsoleOut("\n\n");
  ShowStatusHeader(table);
}

void DeleteCommand(CommandContext& context, int) {
  FileTable& table = context.table;
  const int saved_pointer = table.pointer();
  ConsoleOut("\n");
  if (context.settings.set_mode != SetMode::kMultiFile) {
    DeleteOneEntry(table, table.pointer(), true);
  } else if (const std::optional<Mark> mark = SelectionPrompt("Delete")) {
    ConsoleOut("\nDo you wish to be prompted (Y/N)? ");
    const int prompted = YesNoQuestion();
    if (prompted == 'Y' || prompted == 'N') {
      for (int i = 0; i < table.count(); ++i) {
        if (table.entry(i).mark != *mark) continue;
        if (prompted == 'N')
          ConsoleOut((std::string("\nDeleting --> ") + table.entry(i).name).c_str());
        DeleteOneEntry(table, i, prompted == 'Y');
      }
    }
  }
  CompactTable(table, saved_pointer);
}

}  // namespace fw
