#pragma once
// \: lists the names of the tagged or of the untagged entries, 6 to a line and
// 23 lines to a page.

#include "table/command_context.h"

namespace fw {

/// Asks the selection prompt with "List" and lists, in table order, the name of
/// every entry whose tag mark is the one chosen ("%-13s"), after a header line
/// "Press ESC anytime to abort list. ." before the first. After every 138 names
/// it waits at "Press any key to continue list." (ESC ends the list). Before
/// each entry it tests for a key without waiting: ESC prints "\n\n" and ends the
/// list; the key stays pending for the next key read, as the key test keeps it.
/// Changes no mark and leaves the file pointer.
void ListCommand(CommandContext& context, int key);

}  // namespace fw
