#pragma once
// Tagging: the selection prompt, the tag commands (T, U, +, -, A) that set the
// marks and keep the tag total, and the mode change (M).

#include <optional>

#include "table/command_context.h"
#include "table/file_table.h"

namespace fw {

/// "\n\n%s tagged or untagged files (T/U)? ", one key echoed and "\n".
/// Returns the mark to act on: tagged (T) or untagged (U); nothing when the user
/// gave neither answer.
std::optional<Mark> SelectionPrompt(const char* operation);

/// Sets the mark of the entry at the file pointer to `new_mark` (tagged or
/// untagged), keeping the tag total, and prints " (Tag file=%7lld)" with the new
/// total. Entries marked copied, directories, and entries that already hold the
/// mark are left alone and nothing is printed. With `show`, the entry line (with
/// the mark from before) is printed first.
void SetMark(CommandContext& context, Mark new_mark, bool show);

/// The T, U, + and - keys: + and - mark the entry at the pointer and step on; T
/// and U ask a wildcard and mark every matching entry, showing each change.
void TagCommand(CommandContext& context, int key);

/// The A key: every entry marked copied becomes tagged and is shown with
/// "  Retagging!!".
void RetagCommand(CommandContext& context, int key);

/// The M key: switches between SINGLE-FILE and MULTI-FILE and says which.
void ModeCommand(CommandContext& context, int key);

}  // namespace fw
