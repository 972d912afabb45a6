#pragma once
// H: hunts a file by name or wildcard through every directory of a drive and
// shows the full path of each one found. The FileTable, the file pointer and the
// current drive and directory stay as they were.

#include "dialogue/run_settings.h"

namespace fw {

/// Asks "Enter name of file or wildcard to hunt: " (12 characters; empty ends
/// the command) and "Hunt for file(s) on which drive:" (one key, not echoed; a
/// key that is not a letter ends the command), then walks the drive's root in
/// hunt mode. When the walk ran to its end (the stop flag still clear), shows
/// "File not found.". `names` is handed to the walk (the Found lines).
void HuntCommand(int key, NameDisplay names = NameDisplay::kDos);

}  // namespace fw
