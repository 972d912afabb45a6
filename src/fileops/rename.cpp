/*
 * Renames one entry or a matching set on disk and keeps the FileTable in step. The disk rename
 * comes first, SetName changes the entry only once that has succeeded, and the sort is the last
 * step. For a set, NormalizeWildcard turns both answers into patterns, MatchWildcard picks the
 * entries, and BuildNewName merges each old name with the target through two 12-position layouts.
 */
#include "fileops/rename.h"

#include <cstdio>
#include <cstring>

#include "dialogue/console_dialogue.h"
#include "match/wildcard.h"
#include "platform/file_layer.h"
#include "platform/find.h"
#include "table/file_table.h"
#include "table/sort_order.h"
#include "table/tags.h"

namespace fw {
namespace {

constexpr int kNameMax = 12;

// The 12-position layout of a name or pattern: name in 0-7, dot in 8,
// extension in 9-11, missing positions holding `filler`.
void LayOut(std::string_view text, char filler, char (&out)[12]) {
  std::memset(out, filler, sizeof out);
  out[8] = '.';
  const size_t dot = text.find('.');
  const std::string_view name = text.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  name.copy(out, 8);
  ext.copy(out + 9, 3);
}

void BuildField(const char (&layout)[12], const char (&pattern)[12], int from, int to,
                std::string& out) {
  for (int i = from; i < to; ++i) {
    if (pattern[i] == ' ' || (pattern[i] == '?' && layout[i] == '?')) return;
    out += pattern[i] == '?' ? layout[i] : pattern[i];
  }
}

// The entry's host name is its new DOS name now: a long name it had is gone.
void SetName(FileEntry& entry, const std::string& name) {
  std::snprintf(entry.name, sizeof entry.name, "%s", name.c_str());
  FileTable::ForgetLongName(entry);
}

void RenameOne(CommandContext& context) {
  FileTable& table = context.table;
  ConsoleOut("\n\nEnter new name (filename.ext): ");
  char line[kNameMax + 1];
  if (LineInput(line, kNameMax) == 0) return;
  FileEntry& entry = table.current();
  if (dos::FileRename(table.PathInCurrentDir(entry.name), table.PathInCurrentDir(line)) != 0) {
    ShowMessage("Filename already exists!");
    return;
  }
  SetName(entry, line);
  // Sorting may move entries, so the reference above must not be used after this.
  SortFileTable(table, context.settings.sort);
}

void RenameMatching(CommandContext& context) {
  FileTable& table = context.table;
  ConsoleOut("\n\nRename files matching wildcard: ");
  char line[kNameMax + 1];
  if (LineInput(line, kNameMax) == 0) return;
  // Kept as its own string, because the second answer overwrites line.
  const std::string source = NormalizeWildcard(line);
  ConsoleOut("  to  ");
  const int length = LineInput(line, kNameMax);
  ConsoleOut("\n\n");
  if (length == 0) return;
  const std::string target = NormalizeWildcard(line);

  bool renamed = false;
  for (FileEntry& entry : table) {
    if (!MatchWildcard(entry.name, source)) continue;
    const std::string new_name = BuildNewName(entry.name, target);
    // Entries can build the same name: with A?.TXT to B.TXT, A1.TXT and A2.TXT both give B.TXT.
    // The first in table order takes it, and the other then finds it in use and keeps its name.
    if (new_name == entry.name || dos::EntryExists(table.PathInCurrentDir(new_name))) continue;
    if (dos::FileRename(table.PathInCurrentDir(entry.name), table.PathInCurrentDir(new_name)) !=
        0) {
      continue;
    }
    char report[64];
    const int shown = std::snprintf(report, sizeof report, "Renaming  -->  %-12s  to  %-12s",
                                    entry.name, new_name.c_str());
    ConsoleOut(report);
    // The old host name, the one the user knew the file by.
    LongNameOut(table.long_name(entry), shown, 0);
    ConsoleOut("\n");
    // Comes after the report, which still needs the old name and the long name dropped here.
    SetName(entry, new_name);
    renamed = true;
  }
  // Sorting waits until the loop is over, as moving entries during it could make it skip some.
  if (renamed) SortFileTable(table, context.settings.sort);
}

}  // namespace

std::string BuildNewName(std::string_view old_name, std::string_view target) {
  char layout[12], pattern[12];
  LayOut(old_name, '?', layout);
  LayOut(target, ' ', pattern);
  std::string out;
  BuildField(layout, pattern, 0, 8, out);
  out += '.';
  BuildField(layout, pattern, 9, 12, out);
  return out;
}

void RenameCommand(CommandContext& context, int) {
  if (context.settings.set_mode == SetMode::kMultiFile) {
    RenameMatching(context);
  } else {
    RenameOne(context);
  }
}

}  // namespace fw
