#pragma once
// Settings of the run that more than one command reads and the user can change
// while the program runs.

#include <string>

namespace fw {

/// The directories that I searches, separated by ';'. Start-up sets it from PATH
/// (empty when there is none); * replaces it.
extern std::string g_invoke_path;

}  // namespace fw
