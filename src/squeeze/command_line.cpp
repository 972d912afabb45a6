#include "squeeze/command_line.h"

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

}  // namespace

int RunSqueezeMode(char key, const std::optional<std::string>& output_dir,
                   const std::vector<std::string>& files) {
  std::optional<std::string> output;
  if (output_dir) {
    output = dos::DosPathOfTypedHostPath(*output_dir);
    if (!output) {
      dos::ConsoleErrorLine("the output directory " + *output_dir +
                            " lies on no drive (see fileward --help)");
      return kExitUsage;
    }
    output = WithBackslash(*output);
  }

  bool all_done = true;
  try {
    for (const std::string& file : files) {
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
