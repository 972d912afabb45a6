#pragma once
// *: shows the invoke path (the directories I searches) and replaces it.

#include "table/command_context.h"

namespace fw {

/// Prints "CURRENT PATH: " with the invoke path and asks "Enter new path: " (65
/// characters). A line that is not empty replaces the invoke path; an empty line
/// or ESC keeps it.
void InvokePathCommand(CommandContext& context, int key);

}  // namespace fw
