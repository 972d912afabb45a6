#pragma once
// The command loop: shows the entry line, reads a key, echoes it and runs its
// command, until X. A critical error thrown by the platform inside a command is
// caught here; the loop then reports it and goes on with the table as the
// abandoned command left it.

#include "dialogue/run_settings.h"
#include "platform/critical_error.h"
#include "table/file_table.h"

namespace fw {

/// Set when a critical error abandoned a command (or the first directory read);
/// cleared by the report at the top of the loop.
extern bool g_error_pending;

/// The DOS critical-error code of the last critical error (kWriteProtect, code 0, before any).
extern dos::CriticalCode g_critical_error_code;

/// Records a critical error for the report at the loop's next turn.
void NoteCriticalError(dos::CriticalCode code);

/// The loop and the state of the run it owns: the FileTable and the settings,
/// which it hands to every command. Start-up fills them before it runs the loop.
class CommandLoop {
 public:
  FileTable& table() { return table_; }
  RunSettings& settings() { return settings_; }

  /// Runs the loop; never returns (X ends the program with exit code 1).
  [[noreturn]] void Run();

 private:
  FileTable table_;
  RunSettings settings_;
};

}  // namespace fw
