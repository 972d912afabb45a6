#pragma once
// The R command: renames the entry at the file pointer to a typed name
// (SINGLE-FILE mode), or every entry whose name matches a wildcard to a name
// built from a second wildcard (MULTI-FILE mode), and sorts the FileTable again.

#include <string>
#include <string_view>

#include "table/command_context.h"

namespace fw {

/// The new name for `old_name` under the target pattern `target` (a pattern made
/// by NormalizeWildcard). Both are laid out in 12 positions: name 1-8, dot 9,
/// extension 10-12. The old name's missing characters are '?'; the pattern is
/// laid out as a DOS file control block would be, its fields padded with blanks.
/// In each field, a position where the pattern holds a character other than '?'
/// takes that character, a '?' keeps the old name's character, and the field
/// ends at a position where both hold '?' or the pattern holds a blank. The
/// result is the name part, a dot and the extension: "README" with "NEW?????.???"
/// gives "NEWDME." (the dot stays when the extension is empty).
std::string BuildNewName(std::string_view old_name, std::string_view target);

/// The R key. SINGLE-FILE: asks "Enter new name (filename.ext): " (12
/// characters); on success the entry takes the name as typed, otherwise
/// "Filename already exists!" and nothing changes. MULTI-FILE: asks the source
/// and target wildcards (12 characters each) and renames every matching entry,
/// directories included, whose built name differs and is free, with a
/// "Renaming  -->  ..." line each; others are passed over silently. The table is
/// sorted again when a name changed; the file pointer keeps its index. An empty
/// answer ends the command.
void RenameCommand(CommandContext& context, int key);

}  // namespace fw
