#pragma once
// Bringing the file manager up: the start path and file mask, the first values of
// the settings, the start-up screen and the first directory read, then the
// command loop.

#include <string>
#include <vector>

namespace fw {

/// The directories that I searches, separated by ';'. Start-up sets it from PATH
/// (empty when there is none); * replaces it.
extern std::string g_invoke_path;

/// Starts the file manager with the words of the command line (the platform's own
/// options already taken out): the first is the start path (a drive, a directory
/// or both), the second the file mask; further words are ignored. A start path
/// that cannot be entered is passed over without a message. Never returns; X
/// ends the program with exit code 1.
[[noreturn]] void StartUp(const std::vector<std::string>& words);

}  // namespace fw
