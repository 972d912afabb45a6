#include "fileops/make_directory.h"

#include "dialogue/console_dialogue.h"
#include "platform/directories.h"
#include "platform/dos_error.h"

namespace fw {

void MakeDirectoryCommand(int) {
  ConsoleOut("\n\nEnter name of directory to make: ");
  char line[48];
  if (LineInput(line, 47) == 0) return;
  ConsoleOut("\n");
  // The name is handed over as typed: a relative one is made in the current
  // directory, as DOS does.
  const int result = dos::MakeDirectory(line);
  if (result == 0) {
    ConsoleOut("Directory created.\n\n");
  } else if (result == dos::kErrPathNotFound) {
    ShowMessage("Directory path is invalid. Directory not created.");
  } else {
    ShowMessage("Directory already exists.");
  }
}

}  // namespace fw
