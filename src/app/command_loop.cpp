#include "app/command_loop.h"

#include "app/command_table.h"
#include "dialogue/console_dialogue.h"
#include "dialogue/critical_error_report.h"
#include "platform/console.h"
#include "platform/critical_error.h"
#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "table/screen_lines.h"

namespace fw {

bool g_error_pending = false;
dos::CriticalCode g_critical_error_code = dos::kWriteProtect;

void NoteCriticalError(dos::CriticalCode code) {
  g_critical_error_code = code;
  g_error_pending = true;
}

namespace {

// F10 leaves as X does, with the host keys.
constexpr int kHostExit = dos::HostKey(dos::kScanF10);

}  // namespace

void CommandLoop::Run() {
  CommandContext context{table_, settings_};
  for (;;) {
    if (g_error_pending) {
      g_error_pending = false;
      CriticalErrorReport(g_critical_error_code);
    }
    // The loop's entry is the recovery point: a critical error anywhere in a
    // command unwinds to here, and everything the command had done so far stays.
    try {
      ShowEntryLine(table_, settings_.set_mode);
      int key = CommandKeyReader();
      // A cursor or function key (FILEWARD_KEYS=host) that runs nothing here
      // is no key at all: nothing is echoed and no entry line is shown again.
      while (key >= dos::kExtendedKey && key != kHostExit && !CommandRuns(context, key))
        key = CommandKeyReader();
      if (key == 'X' || key == kHostExit) dos::Terminate(1);
      // A cursor or function key has no character of its own to echo; its
      // move shows in the entry line that follows.
      if (key < dos::kExtendedKey) CharOut(static_cast<char>(key));
      DispatchKey(context, key);
    } catch (const dos::CriticalError& e) {
      NoteCriticalError(e.code);
    }
  }
}

}  // namespace fw
