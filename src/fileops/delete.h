#pragma once
// The D command: deletes the entry at the file pointer (SINGLE-FILE mode) or
// every entry with the chosen tag mark (MULTI-FILE mode). Files are deleted, a
// read-only one after a second question; a directory is removed, and a full one
// may be emptied first, down through all its subdirectories. Deleted entries are
// marked deleted and the table is compacted when the command ends; the directory
// is not re-read.

#include "table/command_context.h"
#include "table/file_table.h"

namespace fw {

/// The D key.
void DeleteCommand(CommandContext& context, int key);

/// Deletes or removes entry `index` of `table`, first asking "Delete NAME
/// (Y/N)?" when `ask` is set. Marks the entry deleted when it is gone; "." and ".." are left
/// alone silently, and a file the disk refuses to delete stays without a
/// message (a read-only one after its question, also when the disk refuses it
/// once its read-only bit is cleared).
void DeleteOneEntry(FileTable& table, int index, bool ask);

/// Removes the directory of entry `index` ("\nRemoving --> PATH"), offering to
/// delete everything inside it when it cannot be removed as it is. True when
/// the directory is gone.
bool RemoveDirectoryEntry(const FileTable& table, int index);

/// Drops every entry marked deleted from `table` and puts the file pointer at
/// `saved_pointer` when that is still inside the table (else on the first
/// entry, or on none). Shows the status header when anything was dropped. The
/// tag total is not touched here: an entry leaves it when it is marked deleted.
void CompactTable(FileTable& table, int saved_pointer);

}  // namespace fw
