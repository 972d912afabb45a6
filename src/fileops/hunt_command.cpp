/*
 * Asks for a pattern and a drive letter, then has WalkTree search that drive, with g_stop_flag
 * telling afterwards whether the walk was cut short.
 */
#include "fileops/hunt_command.h"

#include <cstdio>
#include <string>

#include "dialogue/console_dialogue.h"
#include "dialogue/work_files.h"
#include "fileops/walk_tree.h"
#include "match/wildcard.h"

namespace fw {

void HuntCommand(int, NameDisplay names) {
  ConsoleOut("\n\nEnter name of file or wildcard to hunt: ");
  char typed[13];
  if (LineInput(typed, 12) == 0) return;
  std::snprintf(g_hunt_pattern, sizeof g_hunt_pattern, "%s", NormalizeWildcard(typed).c_str());
  ConsoleOut("\nHunt for file(s) on which drive:");
  const int key = KeyReader();
  if (key < 'A' || key > 'Z') return;
  ConsoleOut("\n\n");
  // Cleared before the walk, since a value left set by an earlier command would suppress the
  // message below.
  g_stop_flag = false;
  const char drive[3] = {static_cast<char>(key), ':', 0};
  WalkTree(drive, WalkMode::kHunt, names);
  if (!g_stop_flag) ShowMessage("File not found.");
}

}  // namespace fw
