#pragma once
// What the command loop hands a command: the state of the run it owns.

#include "dialogue/run_settings.h"
#include "table/file_table.h"

namespace fw {

struct CommandContext {
  FileTable& table;
  RunSettings& settings;
};

}  // namespace fw
