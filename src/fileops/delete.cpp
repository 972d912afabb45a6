#include "fileops/delete.h"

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

// The tag total counts every entry marked 'T' or 'A'; an entry that is gone
// leaves it at once, so that a command abandoned before its compaction does not
// leave the total counting files that no longer exist.
void MarkDeleted(FileEntry& e) {
  if (e.mark == 'T' || e.mark == 'A') g_tag_total -= static_cast<int64_t>(e.size);
  e.mark = 'D';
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
    ConsoleOut(
        (std::string("\n") + name + " has files in it. Do you wish for me to delete them (Y/N)? ")
            .c_str());
    if (YesNoQuestion() != 'Y') return TrashStep::kKept;
    r = dos::TrashDirectory(path, true);
  }
  if (r == 0) return TrashStep::kGone;
  if (r != dos::kNoTrashHere) return TrashStep::kRefused;
  return ForGoodAgreed(name) ? TrashStep::kDeleteForGood : TrashStep::kKept;
}

}  // namespace

bool RemoveDirectoryEntry(int index) {
  const FileEntry& e = g_file_table[index];
  const std::string path = PathInCurrentDir(e.name);
  ConsoleOut(("\nRemoving --> " + path).c_str());
  if (dos::TrashEnabled()) {
    const TrashStep step = TrashDirectoryEntry(path, e.name);
    if (step != TrashStep::kDeleteForGood) return step == TrashStep::kGone;
  }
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
  TrashStep step =
      dos::TrashEnabled() ? TrashFileEntry(path, e.name, false) : TrashStep::kDeleteForGood;
  if (step == TrashStep::kGone ||
      (step == TrashStep::kDeleteForGood && dos::FileDelete(path) == 0)) {
    MarkDeleted(e);
    return;
  }
  if (step == TrashStep::kKept || !(e.attr & dos::kAttrReadOnly)) return;
  ConsoleOut((std::string("\n") + e.name + " is READ ONLY. Delete anyway (Y/N)? ").c_str());
  if (YesNoQuestion() != 'Y') return;
  if (dos::TrashEnabled()) {
    step = TrashFileEntry(path, e.name, true);
    if (step == TrashStep::kGone) MarkDeleted(e);
    if (step != TrashStep::kDeleteForGood) return;
  }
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
  g_for_good_answer = 0;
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
