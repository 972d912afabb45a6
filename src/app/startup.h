#pragma once
// Bringing the file manager up: the start path and file mask, the first values of
// the settings, the start-up screen and the first directory read, then the
// command loop.

#include <string>
#include <vector>

namespace fw {

/// Starts the file manager with the words of the command line (the platform's own
/// options already taken out): the first is the start path, the second the file
/// mask; further words are ignored. The start path is a DOS path (a drive, a
/// directory or both) or a host directory, entered through the drive that holds
/// it; a DOS path wins when it names an existing directory without cutting a
/// name. A start path written the DOS way (with a drive or a backslash) that
/// cannot be entered is passed over without a message; any other start path
/// that cannot be entered gets one line on stderr, and so does each entry of
/// PATH and COMSPEC that lies on no drive. Never returns; X ends the program
/// with exit code 1.
[[noreturn]] void StartUp(const std::vector<std::string>& words);

}  // namespace fw
