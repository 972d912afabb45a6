/*
 * Reads one key, echoes it and, for a letter from A to Z, prints the free bytes of that drive.
 */
#include "fileops/space_command.h"

#include <cinttypes>
#include <cstdio>

#include "dialogue/console_dialogue.h"
#include "platform/directories.h"

namespace fw {

void SpaceCommand(int) {
  ConsoleOut("\nFree space for which drive: ");
  const int key = KeyReader();
  const char echo[2] = {static_cast<char>(key), 0};
  // As a string, code 0 would be empty and print nothing.
  if (key == 0) {
    CharOut(0);
  } else {
    ConsoleOut(echo);
  }
  if (key < 'A' || key > 'Z') return;
  // Drives count from 1: A gives 1, C gives 3.
  const dos::DiskFreeSpace space = dos::GetDiskFreeSpace(key - 'A' + 1);
  const int64_t free_bytes = space.valid ? static_cast<int64_t>(space.free_bytes) : 0;
  char text[40];
  std::snprintf(text, sizeof text, " is %" PRId64 "\n", free_bytes);
  ConsoleOut(text);
}

}  // namespace fw
