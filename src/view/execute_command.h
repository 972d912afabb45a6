#pragma once
// E and I: running another program as a child and coming back to the file
// manager. Programs (.COM, .EXE, and host executables) start directly; a batch
// file (.BAT) is handed to the command processor named by COMSPEC with "/c ".
// The command line is echoed first; when the child ends the user presses a key,
// and the directory is read again either way, since the child may have changed
// it.

#include <string>

#include "table/command_context.h"

namespace fw {

/// The handler of E: runs the entry at the file pointer (the loop keeps it off
/// directories in SINGLE-FILE mode).
void ExecuteCommand(CommandContext& context, int key);

/// The handler of I: asks for a program name, looks for it along the invoke path
/// and runs what it found (or the name as typed, from the current directory).
void InvokeCommand(CommandContext& context, int key);

/// Echoes the command line (drive, program, a blank, the tail), runs `program`
/// with `tail`, then either says the child could not be started or waits for a
/// key, and re-reads the directory into the table in both cases.
void RunProgram(CommandContext& context, const std::string& program, const std::string& tail);

}  // namespace fw
