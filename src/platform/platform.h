#pragma once
// Bringing the DOS services layer up and taking the program down.

#include <string>
#include <vector>

#include "platform/drives.h"

namespace dos {

/// Reads FILEWARD_DRIVES, FILEWARD_CASE, FILEWARD_PRINTER, FILEWARD_CHARSET,
/// FILEWARD_TRASH, FILEWARD_KEYS, FILEWARD_NAMES and the fault seam, and sets up
/// the drives (not the console: see ConsoleInit): the mappings of
/// FILEWARD_DRIVES, then `mappings` (those of the command line, in order, so
/// that they win). Returns false with a one-line `error` for a bad
/// FILEWARD_DRIVES mapping, a bad FILEWARD_TRASH, FILEWARD_KEYS or
/// FILEWARD_NAMES value, or a drive root that does not exist.
bool PlatformInit(const std::vector<DriveSpec>& mappings, std::string& error);

/// 4Ch: flushes the console, restores the terminal and ends the process.
[[noreturn]] void Terminate(int code);

}  // namespace dos
