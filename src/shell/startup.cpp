#include "shell/startup.h"

#include "fileops/wildcard.h"
#include "platform/critical_error.h"
#include "platform/directories.h"
#include "platform/drives.h"
#include "shell/command_loop.h"
#include "shell/environment_lookup.h"
#include "shell/work_files.h"
#include "table/file_table.h"
#include "table/screen_lines.h"
#include "table/sort_order.h"
#include "table/tags.h"

namespace fw {

std::string g_invoke_path;

void StartUp(const std::vector<std::string>& words) {
  // The DOS program first checked that its static storage and stack fit in one
  // 64 KB segment, ending with "not enough memory" and exit code 2 otherwise.
  // Nothing here is bounded that way (the tables are static and the host gives
  // the stack), so that check always passes and exit code 2 never occurs.

  if (!words.empty() && !words[0].empty()) {
    std::string start = words[0];
    if (start[0] >= 'a' && start[0] <= 'z') start[0] = static_cast<char>(start[0] - 'a' + 'A');
    // A start path that cannot be entered is passed over without a message. "B:"
    // alone changes nothing here; the drive change below makes B current.
    try {
      dos::ChangeDirectory(start);
      if (start.size() >= 2 && start[1] == ':' && start[0] >= 'A' && start[0] <= 'Z')
        dos::SelectDisk(start[0] - 'A');
    } catch (const dos::CriticalError&) {
      // A drive that is not ready at start-up: start where we are, as a failed
      // change of directory would.
    }
  }

  g_file_mask = words.size() >= 2 ? NormalizeWildcard(words[1]) : "*.*";

  g_sort_key = 'N';
  g_sort_descending = false;
  g_file_set_mode = 'S';
  if (EnvironmentLookup("PATH", g_invoke_path) != 1) g_invoke_path.clear();
  g_work_files.printer = 0;
  g_error_pending = false;

  // Ctrl-Break needs no handler here: the console takes Ctrl-C and Ctrl-Break as
  // plain keys (code 3) and no key raises a signal.

  ShowStartupScreen();
  try {
    ReRead();
  } catch (const dos::CriticalError& e) {
    NoteCriticalError(e.code);
  }
  CommandLoop();
}

}  // namespace fw
