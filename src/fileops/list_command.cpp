/*
 * Lists the entries that carry the chosen mark, six to a line, in one pass over the table. Names
 * go out at once while their indexes gather in row, so that ShowLongNameLines can work on each row
 * once it is finished.
 */
#include "fileops/list_command.h"

#include <cstdio>
#include <optional>

#include "dialogue/console_dialogue.h"
#include "table/file_table.h"
#include "table/screen_lines.h"
#include "table/tags.h"

namespace fw {
namespace {

constexpr int kEsc = 0x1B;
constexpr int kNamesPerLine = 6;
constexpr int kNamesPerPage = 138;

}  // namespace

void ListCommand(CommandContext& context, int) {
  const std::optional<Mark> mark = SelectionPrompt("List");
  if (!mark) return;
  const FileTable& table = context.table;
  int count = 0;
  // The entries of the row being written, whose long names go under it.
  int row[kNamesPerLine];
  int in_row = 0;
  for (int i = 0; i < table.count(); ++i) {
    if (KeyTest() == kEsc) {
      ConsoleOut("\n\n");
      return;
    }
    const FileEntry& entry = table.entry(i);
    if (entry.mark != *mark) continue;
    if (count == 0) ConsoleOut("\nPress ESC anytime to abort list. .\n\n");
    if (count % kNamesPerLine == 0) {
      ShowLongNameLines(table, row, in_row);
      in_row = 0;
      ConsoleOut("\n");
    }
    char column[16];
    std::snprintf(column, sizeof column, "%-13s", entry.name);
    ConsoleOut(column);
    row[in_row++] = i;
    ++count;
    // 138 is a multiple of 6, so the row is full here. Its long names go out before the pause, and
    // in_row returns to 0 so that the next name does not show them again.
    if (count % kNamesPerPage == 0) {
      ShowLongNameLines(table, row, in_row);
      in_row = 0;
      ConsoleOut("\nPress any key to continue list.");
      if (KeyReader() == kEsc) return;
      ConsoleOut("\n");
    }
  }
  ShowLongNameLines(table, row, in_row);
}

}  // namespace fw
