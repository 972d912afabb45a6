#pragma once
// L and Z: log to another drive or directory, and to the directory at the file
// pointer. Both re-read the directory. Neither ever leaves a drive's root ("..")
// at a root stays there); a link to a directory is entered as a directory.

#include "table/command_context.h"

namespace fw {

/// L: asks "Log to what drive\dir: " (55 characters; empty ends the command). A
/// bare drive ("A:") means that drive's root. When the directory cannot be
/// entered, shows "Path not found." and nothing changes; otherwise makes a named
/// drive current and re-reads.
void LogCommand(CommandContext& context, int key);

/// Z: when the entry at the file pointer is a directory (also "." and ".."),
/// prints "\n\n" and the banner, changes to it (a failure simply reads the old
/// directory again) and re-reads. On a file nothing happens.
void LogAtPointerCommand(CommandContext& context, int key);

}  // namespace fw
