#include "fileops/invoke_path_command.h"

#include "dialogue/console_dialogue.h"
#include "dialogue/run_settings.h"

namespace fw {

void InvokePathCommand(CommandContext& context, int) {
  std::string& path = context.settings.invoke_path;
  ConsoleOut("\n\nCURRENT PATH: ");
  ConsoleOut(path.c_str());
  ConsoleOut("\n");
  ConsoleOut("Enter new path: ");
  char typed[66];
  // The new path is the text up to its first code 0 (the first code of an
  // extended key typed into the answer), as it is shown and as DOS reads it.
  // An empty text keeps the old path: the path is never made empty.
  if (LineInput(typed, 65) > 0 && typed[0] != '\0') path = typed;
}

}  // namespace fw
