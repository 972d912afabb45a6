#pragma once
// The command-line mode for scripts: `fileward --squeeze FILE...` and
// `fileward --unsqueeze FILE...`, with `--output DIR` (default: each file's own
// directory). The same routines and texts as the Q command; names by the Q rule.
// FILE and DIR are host paths; each is seen through the drive mapping as a DOS
// path (C: is the host root, so every host path has one).

#include <optional>
#include <string>
#include <vector>

namespace fw {

/// Squeezes (`key` 'S') or unsqueezes ('U') `files` into `output_dir` (a host
/// path; none: next to each file). The platform must be set up; the command line
/// has been read already. Files are handled in order; a stop ends the run. A
/// file that cannot be opened gets "Cannot open NAME." and the run goes on. A
/// critical error shows its message, closes the work files and ends the run.
/// When standard output is no terminal, every text is a line of its own ending
/// in a line feed (no bell, no empty lines); on a terminal the Q command's
/// screen, each file's text starting on a line of its own.
/// With `jobs` above 1 (none: the number of processors) up to that many files
/// are handled at once, each exactly as alone, their texts in the order of the
/// files; a stop starts no further file, and files already started beside it
/// end and are told of after it.
/// Returns 0 when every file was done, 1 otherwise, 2 when the output directory
/// lies on no drive, does not exist or is no directory (one line on stderr,
/// nothing is done then).
int RunSqueezeMode(char key, const std::optional<std::string>& output_dir,
                   const std::vector<std::string>& files, std::optional<int> jobs);

}  // namespace fw
