#include "fileops/invoke_path_command.h"

#include "shell/console_dialogue.h"
#include "shell/startup.h"

namespace fw {

void InvokePathCommand(int) {
  ConsoleOut("\n\nCURRENT PATH: ");
  ConsoleOut(g_invoke_path.c_str());
  ConsoleOut("\n");
  ConsoleOut("Enter new path: ");
  char typed[66];
  const int length = LineInput(typed, 65);
  if (length > 0) g_invoke_path.assign(typed, static_cast<size_t>(length));
}

}  // namespace fw
