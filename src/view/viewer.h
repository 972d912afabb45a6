#pragma once
// The file viewer (V and W): pages through the text file at the file pointer,
// 21 lines at a time or line by line, with tabs expanded and, for W, bit 7 of
// every character cleared. A directory at the pointer is listed instead.

#include "table/command_context.h"

namespace fw {

/// The handler of V and W: clears the WordStar flag for V and sets it for W, and
/// views the entry at the file pointer. A file that cannot be opened brings the
/// disk-change recovery; a read that fails counts as the end of the file.
void ViewCommand(CommandContext& context, int key);

}  // namespace fw
