#pragma once
// The print command (P): sends text files to the printer device PRN, each
// followed by one form feed; lines are read, tab-expanded and filtered as the
// viewer does, with a carriage return before every line feed.

#include "table/command_context.h"

namespace fw {

/// The handler of P: asks the WordStar question, opens PRN (into the printer
/// slot, untested: a printer that did not open fails at its first write), prints
/// the file at the pointer or, in MULTI-FILE mode, every entry with the chosen
/// tag mark, and closes PRN. A printer that fails, at a write or at the close, is
/// reported once with "Printer not ready. Aborting.".
void PrintCommand(CommandContext& context, int key);

/// Prints the file of entry `index` (through the WordStar filter when the
/// settings have it on). True when the whole file and its form feed
/// were sent; false when it could not be opened (after the disk-change recovery)
/// or the printer failed (the stop flag is then set).
bool PrintFile(CommandContext& context, int index);

}  // namespace fw
