#include "fileops/delete.h"

#include <optional>
#include <string>

#include "dialogue/console_dialogue.h"
#include "fileops/walk_tree.h"
#include "platform/attributes.h"
#include "platform/directories.h"
#include "platform/file_layer.h"
#include "platform/trash.h"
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

// With the trash on, where an entry's disk has no trash the user is asked once
// in a command whether to delete for good; the answer holds for the rest of it.
int g_for_good_answer = 0;

bool ForGoodAgreed(const char* name) {
  if (g_for_good_answer == 0) {
    ConsoleOut(
        (std::string("\n") + name + " cannot go to the trash. Delete for good (Y/N)? ").c_str());
    g_for_good_answer = YesNoQuestion() == 'Y' ? 'Y' : 'N';
  }
  return g_for_good_answer == 'Y';
}

// "NAME has files in it" and its answer: true when the user agrees to have
// the directory's contents deleted (or moved with it to the trash).
bool AgreesToEmpty(const char* name) {
  ConsoleOut(
      (std::string("\n") + name + " has files in it. Do you wish for me to delete them (Y/N)? ")
          .c_str());
  return YesNoQuestion() == 'Y';
}

// How a file went with the trash on: in the trash, refused by the disk, kept
// because the user would not delete it for good, or to be deleted for good.
enum class TrashStep { kGone, kRefused, kKept, kDeleteForGood };

TrashStep TrashFileEntry(const std::string& path, const char* name, bool even_read_only) {
  const int r = dos::TrashFile(path, even_read_only);
  if (r == 0) return TrashStep::kGone;
  if (r != dos::kNoTrashHere) return TrashStep::kRefused;
  return ForGoodAgreed(name) ? TrashStep::kDeleteForGood : TrashStep::kKept;
}

// A directory with the trash on: the "has files in it" question as for a
// removal, then the whole tree goes in one move.
TrashStep TrashDirectoryEntry(const std::string& path, const char* name) {
  int r = dos::TrashDirectory(path, false);
  if (r != 0 && r != dos::kNoTrashHere) {
    if (!AgreesToEmpty(name)) return TrashStep::kKept;
    r = dos::TrashDirectory(path, true);
  }
  if (r == 0) return TrashStep::kGone;
  if (r != dos::kNoTrashHere) return TrashStep::kRefused;
  return ForGoodAgreed(name) ? TrashStep::kDeleteForGood : TrashStep::kKept;
}

}  // namespace

bool RemoveDirectoryEntry(const FileTable& table, int index) {
  const FileEntry& e = table.entry(index);
  const std::string path = table.PathInCurrentDir(e.name);
  ConsoleOut(("\nRemoving --> " + path).c_str());
  if (dos::TrashEnabled()) {
    const TrashStep step = TrashDirectoryEntry(path, e.name);
    if (step != TrashStep::kDeleteForGood) return step == TrashStep::kGone;
  }
  if (dos::RemoveDirectory(path) == 0) return true;
  if (!AgreesToEmpty(e.name)) return false;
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
  TrashStep step =
      dos::TrashEnabled() ? TrashFileEntry(path, e.name, false) : TrashStep::kDeleteForGood;
  if (step == TrashStep::kGone ||
      (step == TrashStep::kDeleteForGood && dos::FileDelete(path) == 0)) {
    MarkDeleted(table, e);
    return;
  }
  if (step == TrashStep::kKept || !(e.attr & dos::kAttrReadOnly)) return;
  ConsoleOut((std::string("\n") + e.name + " is READ ONLY. Delete anyway (Y/N)? ").c_str());
  if (YesNoQuestion() != 'Y') return;
  if (dos::TrashEnabled()) {
    step = TrashFileEntry(path, e.name, true);
    if (step == TrashStep::kGone) MarkDeleted(table, e);
    if (step != TrashStep::kDeleteForGood) return;
  }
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
  g_for_good_answer = 0;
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
