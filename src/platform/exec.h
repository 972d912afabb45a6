#pragma once
// EXEC (4Bh AL=0) and the child's return code (4Dh).
// The program's DOS name is resolved to a host file. A host executable (exec bit,
// ELF or "#!") runs directly with the tail split into words at blanks and tabs.
// A POSIX shell (sh, bash, dash, ksh, zsh) given a tail that starts with "/c "
// runs the batch file named next as a script, with the rest as its parameters.
// Any other file runs through FILEWARD_DOSRUN when set, otherwise it cannot be
// started. The terminal leaves raw mode for the child and output is flushed first.

#include <string_view>

namespace dos {

/// Runs `program` (a DOS path) with the command `tail`. Returns -1 when the child
/// could not be started, else the return code word (exit code in the low byte,
/// termination type in the high byte: 0 normal, 1 ended by a signal).
int Exec(std::string_view program, std::string_view tail);

}  // namespace dos
