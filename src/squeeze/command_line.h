#pragma once
// The command-line mode for scripts: `fileward --squeeze FILE...` and
// `fileward --unsqueeze FILE...`, with `--output DIR` (default: each file's own
// directory). The same routines and texts as the Q command; names by the Q rule.
// FILE and DIR are host paths; each is seen through the drive mapping as a DOS
// path (C: is the host root, so every host path has one).

#include <string>
#include <vector>

namespace fw {

/// True for "--squeeze" and "--unsqueeze".
bool IsSqueezeModeOption(const std::string& word);

/// Runs the mode named by `option` on `args` (the words after it). The platform
/// must be set up. Files are handled in order; a stop ends the run. A file that
/// cannot be opened gets "Cannot open NAME." and the run goes on. A critical
/// error shows its message, closes the work files and ends the run.
/// Returns 0 when every file was done, 1 otherwise, 2 for a usage error.
int RunSqueezeMode(const std::string& option, const std::vector<std::string>& args);

}  // namespace fw
