#include "fileops/log_command.h"

#include <string>

#include "dialogue/console_dialogue.h"
#include "platform/attributes.h"
#include "platform/directories.h"
#include "table/file_table.h"
#include "table/screen_lines.h"

namespace fw {

void LogCommand(CommandContext& context, int) {
  ConsoleOut("\n\nLog to what drive\\dir: ");
  char typed[56];
  const int length = LineInput(typed, 55);
  if (length == 0) return;
  // The path is the text up to its first code 0 (the first code of an extended
  // key typed into the answer), as DOS reads it.
  std::string path(typed);
  // A bare drive logs to its root, not to the drive's current directory.
  if (length == 2 && typed[1] == ':') path += '\\';
  if (dos::ChangeDirectory(path) != 0) {
    ShowMessage("Path not found.");
    return;
  }
  if (path.size() >= 2 && path[1] == ':') dos::SelectDisk(path[0] - 'A');
  ReRead(context.table, context.settings.sort);
}

void LogAtPointerCommand(CommandContext& context, int) {
  FileTable& table = context.table;
  const FileEntry& entry = table.current();
  if (!(entry.attr & dos::kAttrDirectory)) return;
  ConsoleOut("\n\n");
  ShowBanner();
  dos::ChangeDirectory(table.PathInCurrentDir(entry.name));
  ReRead(table, context.settings.sort);
}

}  // namespace fw
