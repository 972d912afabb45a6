#include "table/tags.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "dialogue/console_dialogue.h"
#include "match/wildcard.h"
#include "platform/attributes.h"
#include "table/file_table.h"
#include "table/screen_lines.h"

namespace fw {

char g_file_set_mode = 'S';
int64_t g_tag_total = 0;

int SelectionPrompt(const char* operation) {
  const std::string question =
      std::string("\n\n") + operation + " tagged or untagged files (T/U)? ";
  ConsoleOut(question.c_str());
  const int key = KeyReader();
  CharOut(static_cast<char>(key));
  ConsoleOut("\n");
  if (key == 'T') return 'T';
  if (key == 'U') return ' ';
  return 0;
}

void SetMark(char new_mark, bool show) {
  FileEntry& entry = g_file_table[g_file_pointer];
  if (entry.mark == 'A') return;
  if (new_mark == '+') new_mark = 'T';
  if (new_mark == '-') new_mark = ' ';
  if (entry.mark == new_mark) return;
  if (entry.attr & dos::kAttrDirectory) return;
  if (show) ShowEntryLine();
  entry.mark = new_mark;
  const auto size = static_cast<int64_t>(entry.size);
  g_tag_total += new_mark == 'T' ? size : -size;
  char text[48];
  std::snprintf(text, sizeof text, " (Tag file=%7" PRId64 ")", g_tag_total);
  ConsoleOut(text);
}

void TagCommand(int key) {
  if (key == '+' || key == '-') {
    SetMark(static_cast<char>(key), false);
    StepForward();
    return;
  }
  const bool tag = key == 'T';
  ConsoleOut(tag ? "\n\nTag" : "\n\nUntag");
  ConsoleOut(" what files: ");
  char answer[13];
  if (LineInput(answer, 12) == 0) {
    ConsoleOut("\n");
    return;
  }
  const std::string pattern = NormalizeWildcard(answer);
  const int saved = g_file_pointer;
  for (int i = 0; i < g_file_count; ++i) {
    g_file_pointer = i;
    if (MatchWildcard(g_file_table[i].name, pattern)) SetMark(tag ? 'T' : ' ', true);
  }
  g_file_pointer = saved;
  ConsoleOut("\n");
}

void RetagCommand(int /*key*/) {
  const int saved = g_file_pointer;
  for (int i = 0; i < g_file_count; ++i) {
    if (g_file_table[i].mark != 'A') continue;
    g_file_table[i].mark = 'T';
    g_file_pointer = i;
    ShowEntryLine();
    ConsoleOut("  Retagging!!");
  }
  g_file_pointer = saved;
}

void ModeCommand(int /*key*/) {
  ConsoleOut(" MODE = ");
  if (g_file_set_mode == 'S') {
    g_file_set_mode = 'M';
    ConsoleOut("MULTI-FILE");
  } else {
    g_file_set_mode = 'S';
    ConsoleOut("SINGLE-FILE");
  }
}

}  // namespace fw
