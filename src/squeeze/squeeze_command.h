#pragma once
// The Q command: squeeze, unsqueeze or reverse the entry at the file pointer
// (SINGLE-FILE mode) or every entry with the chosen tag mark (MULTI-FILE mode),
// into an output directory the user types.

#include <string>

#include "squeeze/squeeze_routines.h"
#include "table/command_context.h"

namespace fw {

/// The Q key (`key` is not needed): asks "Squeeze, Unsqueeze, or Reverse file
/// (S/U/R)? " and the output directory, then handles the files. Ends silently on
/// any other key, an empty directory or no answer to the selection prompt. An
/// input that cannot be opened brings the disk-change recovery and ends the run.
void SqueezeCommand(CommandContext& context, int key);

/// Handles the file `entry_name` of the DOS directory `input_dir` with key S, U
/// or R into `output_dir` (ending in a backslash): derives the squeezed name,
/// decides what R means, empties the input buffer and calls Squeeze file or
/// Unsqueeze file with `open_failure`. S on a name whose extension already marks
/// it squeezed shows "File is already squeezed or the filename must be changed."
/// and is skipped.
sq::Outcome SqueezeOneFile(const std::string& input_dir, const char* entry_name, char key,
                           const std::string& output_dir, sq::OpenFailure open_failure);

}  // namespace fw
