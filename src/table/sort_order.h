#pragma once
// The order the FileTable is held in: the sort key and order, the entry
// comparison every sort uses, and the sort command ('/').

#include "dialogue/run_settings.h"
#include "table/command_context.h"
#include "table/file_table.h"

namespace fw {

/// -1 when `a` belongs before `b` in `order`, +1 after, 0 equal. Names beginning
/// with '.' ("." and "..") are compared by name whatever the key; ties on
/// date/time or size fall back to the name; descending reverses every outcome.
/// Names compare as unsigned bytes over at most 13.
int CompareEntriesBy(const FileEntry& a, const FileEntry& b, const SortOrder& order);

/// Sorts the first `count` entries in place with CompareEntriesBy. Ends and keeps
/// every entry even where names below '.' make the order inconsistent.
void SortEntries(FileEntry* entries, int count, const SortOrder& order);

/// SortEntries over the entries of `table`.
void SortFileTable(FileTable& table, const SortOrder& order);

/// The '/' command: asks key (N/D/S) and order (A/D); on two valid answers stores
/// them in the settings, re-sorts and puts the pointer on the first entry. Any
/// other answer ends the command with nothing changed and nothing more printed.
void SortCommand(CommandContext& context, int key);

}  // namespace fw
