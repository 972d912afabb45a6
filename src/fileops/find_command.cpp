#include "fileops/find_command.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dialogue/console_dialogue.h"
#include "dialogue/work_files.h"
#include "match/wildcard.h"

namespace fw {

char g_find_pattern[13] = {};

namespace {

// A plain comparison of the first characters: '?' stands only for itself here,
// so "REP" finds REPORT.TXT but "REP?????" finds only what the wildcard finds.
bool Matches(const char* name) {
  return MatchWildcard(name, g_find_pattern) ||
         std::strncmp(name, g_find_pattern, std::strlen(g_find_pattern)) == 0;
}

// Finds next; when no entry of the table matches (the one at the pointer
// included) and the read left entries out, says that the name may be among
// those.
void FindNextOrSayLeftOut(FileTable& table) {
  FindNext(table);
  if (table.left_out() <= 0) return;
  for (const FileEntry& e : table)
    if (Matches(e.name)) return;
  char text[80];
  std::snprintf(text, sizeof text, "Not found: %ld more %s left out of the table.",
                table.left_out(), table.left_out() == 1 ? "file was" : "files were");
  ShowMessage(text);
}

}  // namespace

void FindNext(FileTable& table) {
  g_stop_flag = false;
  const int start = table.pointer();
  for (int i = start + 1; i < table.count(); ++i) {
    if (Matches(table.entry(i).name)) {
      table.set_pointer(i);
      g_stop_flag = true;
      return;
    }
  }
  if (start <= 0) {
    g_stop_flag = true;
    return;
  }
  for (int i = 0; i < start; ++i) {
    if (Matches(table.entry(i).name)) {
      table.set_pointer(i);
      g_stop_flag = true;
      return;
    }
  }
}

void FindFileCommand(CommandContext& context, int) {
  ConsoleOut("\n\nFile to find or wildcard:  ");
  char typed[13];
  LineInput(typed, 12);
  ConsoleOut("\n\n");
  std::snprintf(g_find_pattern, sizeof g_find_pattern, "%s", NormalizeWildcard(typed).c_str());
  if (g_find_pattern[0] != 0) FindNextOrSayLeftOut(context.table);
}

void FindAgainCommand(CommandContext& context, int) { FindNextOrSayLeftOut(context.table); }

}  // namespace fw
