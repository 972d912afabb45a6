#pragma once
// The order the FileTable is held in: the sort key and order, the entry
// comparison every sort uses, and the sort command ('/').

#include "table/file_table.h"

namespace fw {

/// 'N' (name), 'D' (date and time) or 'S' (size). Start-up sets 'N'.
extern char g_sort_key;

/// false = ascending (start-up), true = descending.
extern bool g_sort_descending;

/// -1 when `a` belongs before `b` under `key` and `descending`, +1 after, 0 equal.
/// Names beginning with '.' ("." and "..") are compared by name whatever the key;
/// ties on date/time or size fall back to the name; descending reverses every
/// outcome. Names compare as unsigned bytes over at most 13.
int CompareEntriesBy(const FileEntry& a, const FileEntry& b, char key, bool descending);

/// CompareEntriesBy with the current settings.
int CompareEntries(const FileEntry& a, const FileEntry& b);

/// Sorts the first `count` entries of the table in place with CompareEntries. Ends
/// and keeps every entry even where names below '.' make the order inconsistent.
void SortEntries(FileEntry* entries, int count);

/// SortEntries over the FileTable's g_file_count entries.
void SortFileTable();

/// The '/' command: asks key (N/D/S) and order (A/D); on two valid answers stores
/// them, re-sorts and puts the pointer on the first entry. Any other answer ends
/// the command with nothing changed and nothing more printed.
void SortCommand(int key);

}  // namespace fw
