/*
 * Marks entries as tagged or untagged, keeps the running byte total of tagged files in the table,
 * and switches the file-set mode. TagCommand picks the entries and has SetMark change them;
 * SetMark works on the entry at the file pointer, so the wildcard loop moves the pointer and puts
 * it back afterwards. RetagCommand writes the mark itself, because SetMark refuses copied entries.
 */
#include "table/tags.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "dialogue/console_dialogue.h"
#include "match/wildcard.h"
#include "platform/attributes.h"
#include "table/screen_lines.h"

namespace fw {

std::optional<Mark> SelectionPrompt(const char* operation) {
  const std::string question =
      std::string("\n\n") + operation + " tagged or untagged files (T/U)? ";
  ConsoleOut(question.c_str());
  const int key = KeyReader();
  CharOut(static_cast<char>(key));
  ConsoleOut("\n");
  if (key == 'T') return Mark::kTagged;
  if (key == 'U') return Mark::kUntagged;
  return std::nullopt;
}

void SetMark(CommandContext& context, Mark new_mark, bool show) {
  FileTable& table = context.table;
  FileEntry& entry = table.current();
  if (entry.mark == Mark::kCopied) return;
  if (entry.mark == new_mark) return;
  if (entry.attr & dos::kAttrDirectory) return;
  // Must come before the mark changes, so that the line shows the old one; the total printed below
  // then follows on the same line.
  if (show) ShowEntryLine(table, context.settings.set_mode);
  entry.mark = new_mark;
  const auto size = static_cast<int64_t>(entry.size);
  // With a total of 5000, tagging a 1200-byte file gives 6200 and untagging it gives 5000 again;
  // the signed size lets one addition serve both.
  table.set_tag_total(table.tag_total() + (new_mark == Mark::kTagged ? size : -size));
  char text[48];
  std::snprintf(text, sizeof text, " (Tag file=%7" PRId64 ")", table.tag_total());
  ConsoleOut(text);
}

void TagCommand(CommandContext& context, int key) {
  FileTable& table = context.table;
  if (key == '+' || key == '-') {
    SetMark(context, key == '+' ? Mark::kTagged : Mark::kUntagged, false);
    table.StepForward();
    return;
  }
  const bool tag = key == 'T';
  ConsoleOut(tag ? "\n\nTag" : "\n\nUntag");
  ConsoleOut(" what files: ");
  // Twelve characters and the NUL, enough for a full 8.3 name.
  char answer[13];
  if (LineInput(answer, 12) == 0) {
    ConsoleOut("\n");
    return;
  }
  const std::string pattern = NormalizeWildcard(answer);
  const int saved = table.pointer();
  for (int i = 0; i < table.count(); ++i) {
    table.set_pointer(i);
    if (MatchWildcard(table.entry(i).name, pattern))
      SetMark(context, tag ? Mark::kTagged : Mark::kUntagged, true);
  }
  table.set_pointer(saved);
  ConsoleOut("\n");
}

void RetagCommand(CommandContext& context, int /*key*/) {
  FileTable& table = context.table;
  const int saved = table.pointer();
  for (int i = 0; i < table.count(); ++i) {
    if (table.entry(i).mark != Mark::kCopied) continue;
    table.entry(i).mark = Mark::kTagged;
    table.set_pointer(i);
    ShowEntryLine(table, context.settings.set_mode);
    ConsoleOut("  Retagging!!");
  }
  table.set_pointer(saved);
}

void ModeCommand(CommandContext& context, int /*key*/) {
  // Held by reference, so the switch stays in the settings after the command returns.
  SetMode& mode = context.settings.set_mode;
  ConsoleOut(" MODE = ");
  if (mode == SetMode::kSingleFile) {
    mode = SetMode::kMultiFile;
    ConsoleOut("MULTI-FILE");
  } else {
    mode = SetMode::kSingleFile;
    ConsoleOut("SINGLE-FILE");
  }
}

}  // namespace fw
