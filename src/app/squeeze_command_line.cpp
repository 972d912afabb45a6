#include "app/squeeze_command_line.h"

#include <algorithm>

#include "app/program_arguments.h"
#include "codec/squeezed_name.h"
#include "dialogue/console_dialogue.h"
#include "dialogue/critical_error_report.h"
#include "dialogue/work_files.h"
#include "platform/attributes.h"
#include "platform/console.h"
#include "platform/critical_error.h"
#include "platform/drives.h"
#include "platform/progress_setting.h"
#include "platform/worker_processes.h"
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

// One FILE of the command line as the DOS side sees it: its directory and
// name, or neither when it lies on no drive or names no file.
struct Located {
  bool found = false;
  std::string dir, name;
};

Located Locate(const std::string& file) {
  const std::optional<std::string> dos_path = dos::DosPathOfTypedHostPath(file);
  const size_t slash = dos_path ? dos_path->find_last_of('\\') : std::string::npos;
  if (slash == std::string::npos || slash + 1 == dos_path->size()) return {};
  return {true, slash == 2 ? dos_path->substr(0, 3) : dos_path->substr(0, slash),
          dos_path->substr(slash + 1)};
}

// Handles one located FILE with its texts, a critical error included: its
// message, the work files closed, and a stop.
sq::Outcome HandleFile(char key, const std::optional<std::string>& output, const std::string& file,
                       const Located& at) {
  // The unsqueezer leaves its line open for a message that may follow; the
  // next file's text starts on a line of its own.
  BreakLineBeforeNext();
  if (!at.found) {
    std::string text = "Cannot open " + file + ".";
    if (text.size() > 75) text = "Cannot open a file outside every drive.";
    ShowMessage(text.c_str());
    return sq::Outcome::kSkipped;
  }
  try {
    // No diskettes to change here: a file that cannot be opened is reported.
    return SqueezeOneFile(at.dir, at.name.c_str(), key, output ? *output : WithBackslash(at.dir),
                          sq::OpenFailure::kMessage);
  } catch (const dos::CriticalError& error) {
    ShowMessage(CriticalErrorMessage(error.code, false));
    CriticalErrorCleanup();
    return sq::Outcome::kStop;
  }
}

// The files one after another, as the Q command handles its entries; the
// outcome of the last one handled, or done.
bool RunInTurn(char key, const std::optional<std::string>& output,
               const std::vector<std::string>& files) {
  bool all_done = true;
  for (const std::string& file : files) {
    const sq::Outcome outcome = HandleFile(key, output, file, Locate(file));
    if (outcome != sq::Outcome::kDone) all_done = false;
    if (outcome == sq::Outcome::kStop) break;
  }
  return all_done;
}

// Several files at once, each in a worker process of its own (so each is
// squeezed with buffers and tables of its own, exactly as alone), its texts
// kept and written here in the order of the files. A stop ends the run as it
// does in turn: no file after it is started. Files already started beside it
// (at most jobs - 1) are never cut short: they end, and their texts follow
// the stop's, so that every file acted on is told of. Each FILE is located
// here, in turn, just before its worker starts, as the files one after another
// would be. Two files squeezed to one output file are not squeezed at once:
// the later one starts once the earlier one has ended, so the later one's
// output is the one that stays, as in turn.
bool RunAtOnce(char key, const std::optional<std::string>& output,
               const std::vector<std::string>& files, int jobs) {
  std::vector<Located> located(files.size());
  std::vector<std::string> outputs(files.size());  // a squeezed file's path, or empty
  bool all_done = true;
  dos::WorkerItems items;
  items.count = static_cast<int>(files.size());
  items.workers = jobs;
  items.prepare = [&](int i) {
    const auto k = static_cast<size_t>(i);
    located[k] = Locate(files[k]);
    if (key != 'S' || !located[k].found) return;
    const sq::SqueezePlan plan = sq::PlanSqueeze(located[k].name.c_str(), key);
    if (!plan.already_squeezed) {
      outputs[k] = (output ? *output : WithBackslash(located[k].dir)) + plan.output_name;
    }
  };
  items.must_follow = [&](int later, int earlier) {
    const std::string& a = outputs[static_cast<size_t>(later)];
    return !a.empty() && a == outputs[static_cast<size_t>(earlier)];
  };
  items.work = [&](int i, std::string& bytes) {
    RecordOutput(&bytes);
    const auto k = static_cast<size_t>(i);
    const sq::Outcome outcome = HandleFile(key, output, files[k], located[k]);
    RecordOutput(nullptr);
    return static_cast<int>(outcome);
  };
  items.take = [&](int i, const dos::WorkerResult& result) {
    ReplayOutput(result.bytes);
    auto outcome = static_cast<sq::Outcome>(result.status);
    if (result.lost) {
      std::string text = "Cannot finish " + located[static_cast<size_t>(i)].name + ".";
      ShowMessage(text.c_str());
      outcome = sq::Outcome::kStop;
    }
    dos::ConsoleFlush();
    if (outcome != sq::Outcome::kDone) all_done = false;
    return outcome != sq::Outcome::kStop;
  };
  dos::RunWorkerItems(items);
  return all_done;
}

}  // namespace

int RunSqueezeMode(char key, const std::optional<std::string>& output_dir,
                   const std::vector<std::string>& files, std::optional<int> jobs) {
  // A script reads lines: one message a line, each ending in a line feed. A
  // person at a terminal sees the Q command's screen.
  if (!dos::ConsoleOutputIsTerminal()) UseLineOutput();
  // The console is not in raw mode here, so no ESC could be read, and Ctrl-C
  // stops a command line (its signal handlers remove a replacement's
  // temporary): no progress line.
  dos::SetProgressEnabled(false);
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
    const int at_once = std::min(jobs ? *jobs : dos::ProcessorCount(), kMaxJobs);
    // Files at once take a processor each; one file at a time may take them
    // all for its decode (-j 1: one).
    const bool many = at_once > 1 && files.size() > 1;
    sq::SetUnsqueezeThreads(many ? 1 : jobs ? *jobs : 0);
    all_done = many ? RunAtOnce(key, output, files, at_once) : RunInTurn(key, output, files);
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
