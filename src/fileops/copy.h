#pragma once
// The C command: copies the entry at the file pointer (SINGLE-FILE mode, with a
// new name if the user gives one) or every entry with the chosen tag mark
// (MULTI-FILE mode, into one directory under the same names). Directories are
// never copied; the copy gets the normal attribute and the time it is written.

#include <string>

#include "table/command_context.h"

namespace fw {

/// The C key: asks the destination, copies, marks handled tagged entries copied
/// and shows the status header again when the destination is on the current
/// drive.
void CopyCommand(CommandContext& context, int key);

/// Copies entry `index` of the FileTable to the DOS path `destination`, asking
/// before an existing entry of that name is overwritten when `verify` is set.
/// Clears the stop flag first and sets it when the source cannot be opened (the
/// disk-change recovery then re-reads the table), the destination cannot be
/// created, or the source cannot be read or the destination written (the partial
/// destination is deleted). With FILEWARD_PROGRESS=on a copy that takes long
/// shows its progress line (dialogue/progress_line.h); ESC there stops it as a
/// failed write does, without the message (the stop flag set, a partial new
/// file deleted, an existing one kept as it was). A destination that is the
/// source itself under
/// another name is refused ("Cannot copy file over itself." in SINGLE-FILE mode,
/// silently in MULTI-FILE mode) with the stop flag clear. The two handles live in
/// the copy work-file slots while the copy runs.
void CopyOneFile(CommandContext& context, int index, const std::string& destination, bool verify);

}  // namespace fw
