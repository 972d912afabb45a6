#include "squeeze/command_line.h"

#include "platform/attributes.h"
#include "platform/console.h"
#include "platform/critical_error.h"
#include "platform/drives.h"
#include "shell/console_dialogue.h"
#include "shell/critical_error_report.h"
#include "shell/program_arguments.h"
#include "shell/work_files.h"
#include "squeeze/squeeze_command.h"
#include "squeeze/squeeze_routines.h"

namespace fw {

namespace {

std::string WithBackslash(std::string dir) {
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

// What is wrong with the output directory at the DOS path: null when it is a
// drive's root or an existing directory.
const char* OutputDirectoryFault(const std::string& dos_path) {
  if (dos_path.size() == 3 && dos_path[1] == ':' && dos_path[2] == '\\') return nullptr;
  uint8_t attr = 0;
  if (dos::GetFileAttributes(dos_path, attr) != 0) return " does not exist";
  return (attr & dos::kAttrDirectory) != 0 ? nullptr : " is not a directory";
}

}  // namespace

int RunSqueezeMode(char key, const std::optional<std::string>& output_dir,
                   const std::vector<std::string>& files) {
  // A script reads lines: one message a line, each ending in a line feed. A
  // person at a terminal sees the Q command's screen.
  if (!dos::ConsoleOutputIsTerminal()) UseLineOutput();
  bool all_done = true;
  try {
    std::optional<std::string> output;
    if (output_dir) {
      output = dos::DosPathOfTypedHostPath(*output_dir);
      const char* wrong = output ? OutputDirectoryFault(*output) : " lies on no drive";
      // Told before any file is touched: each file would fail alike.
      if (wrong != nullptr) {
        dos::ConsoleErrorLine("the output directory " + *output_dir + wrong +
                              " (see fileward --help)");
        return kExitUsage;
      }
      output = WithBackslash(*output);
    }
    for (const std::string& file : files) {
      // The unsqueezer leaves its line open for a message that may follow; the
      // next file's text starts on a line of its own.
      BreakLineBeforeNext();
      const std::optional<std::string> dos_path = dos::DosPathOfTypedHostPath(file);
      const size_t slash = dos_path ? dos_path->find_last_of('\\') : std::string::npos;
      if (slash == std::string::npos || slash + 1 == dos_path->size()) {
        std::string text = "Cannot open " + file + ".";
        if (text.size() > 75) text = "Cannot open a file outside every drive.";
        ShowMessage(text.c_str());
        all_done = false;
        continue;
      }
      const std::string name = dos_path->substr(slash + 1);
      const std::string dir = slash == 2 ? dos_path->substr(0, 3) : dos_path->substr(0, slash);
      // No diskettes to change here: a file that cannot be opened is reported.
      const sq::Outcome outcome = SqueezeOneFile(
          dir, name.c_str(), key, output ? *output : WithBackslash(dir), sq::OpenFailure::kMessage);
      if (outcome != sq::Outcome::kDone) all_done = false;
      if (outcome == sq::Outcome::kStop) break;
    }
  } catch (const dos::CriticalError& error) {
    ShowMessage(CriticalErrorMessage(error.code, false));
    CriticalErrorCleanup();
    all_done = false;
  }
  // The unsqueezer's progress line has no line break of its own.
  ConsoleOut("\n");
  return all_done ? 0 : 1;
}

}  // namespace fw
