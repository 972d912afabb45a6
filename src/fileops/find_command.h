#pragma once
// F and G: move the file pointer to the next entry of the FileTable whose name
// matches a typed name or wildcard, or begins with it.

#include "table/command_context.h"
#include "table/file_table.h"

namespace fw {

/// The pattern last given to F (normalised, at most 12 characters), kept for the
/// run so that G can search with it again. Empty at start.
extern char g_find_pattern[13];

/// Searches the entries after the file pointer up to the last, then (unless the
/// pointer is on the first entry) from the first up to the one before the
/// pointer; the entry at the pointer is never tested. An entry matches when its
/// name matches g_find_pattern as a wildcard or begins with its text. The first
/// match becomes the file pointer; with none, nothing changes and nothing is
/// printed. Clears the stop flag first and sets it on a match, or when the end
/// of the table is reached with the pointer on the first entry.
void FindNext(FileTable& table);

/// F: asks "File to find or wildcard:  " (12 characters; ESC gives an empty
/// text), keeps the normalised pattern and, when it is not empty, finds next.
/// When no entry of the table matches and the directory read left entries out
/// (table.left_out()), says so as a message: the name may be among them.
void FindFileCommand(CommandContext& context, int key);

/// G: finds next with the kept pattern, and says so as F does when nothing in
/// the table matches and entries were left out.
void FindAgainCommand(CommandContext& context, int key);

}  // namespace fw
