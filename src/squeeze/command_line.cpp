#include "squeeze/command_line.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/critical_error.h"
#include "platform/drives.h"
#include "shell/console_dialogue.h"
#include "shell/critical_error_report.h"
#include "shell/work_files.h"
#include "squeeze/squeeze_command.h"
#include "squeeze/squeeze_routines.h"
#include "table/file_table.h"

namespace fw {

namespace {

// The DOS path of a host path. Parts that do not exist (yet) are taken over in
// upper case, so a missing file or directory still gets a DOS path and fails
// where the routines open or create it, with their messages.
std::optional<std::string> DosPathOf(const std::string& host_path) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(host_path, ec).lexically_normal();
  if (ec) return std::nullopt;
  std::string missing;
  for (;;) {
    if (std::optional<std::string> dos = dos::HostToDosPath(path.string())) {
      if (missing.empty()) return dos;
      if (dos->back() != '\\') *dos += '\\';
      return *dos + missing;
    }
    if (!path.has_relative_path()) return std::nullopt;
    std::string part = path.filename().string();
    if (part.empty()) {  // a trailing separator
      path = path.parent_path();
      continue;
    }
    for (char& c : part) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    missing = missing.empty() ? part : part + "\\" + missing;
    path = path.parent_path();
  }
}

std::string WithBackslash(std::string dir) {
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

int Usage(const char* problem) {
  std::fprintf(stderr,
               "fileward: %s\nusage: fileward --squeeze|--unsqueeze [--output DIR] FILE...\n",
               problem);
  return 2;
}

}  // namespace

bool IsSqueezeModeOption(const std::string& word) {
  return word == "--squeeze" || word == "--unsqueeze";
}

int RunSqueezeMode(const std::string& option, const std::vector<std::string>& args) {
  const char key = option == "--squeeze" ? 'S' : 'U';
  std::optional<std::string> output_dir;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--output") {
      if (i + 1 == args.size()) return Usage("--output needs a directory");
      output_dir = DosPathOf(args[++i]);
      if (!output_dir) return Usage("the output directory lies on no drive");
      output_dir = WithBackslash(*output_dir);
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.empty()) return Usage("no file given");

  // No diskettes to change here: a file that cannot be opened is reported.
  sq::g_open_failure = sq::OpenFailure::kMessage;
  bool all_done = true;
  try {
    for (const std::string& file : files) {
      const std::optional<std::string> dos_path = DosPathOf(file);
      const size_t slash = dos_path ? dos_path->find_last_of('\\') : std::string::npos;
      if (slash == std::string::npos || slash + 1 == dos_path->size()) {
        std::string text = "Cannot open " + file + ".";
        if (text.size() > 75) text = "Cannot open a file outside every drive.";
        ShowMessage(text.c_str());
        all_done = false;
        continue;
      }
      const std::string name = dos_path->substr(slash + 1);
      // The routines open their input in the current directory.
      g_current_dir = slash == 2 ? dos_path->substr(0, 3) : dos_path->substr(0, slash);
      const std::string dir = output_dir ? *output_dir : WithBackslash(g_current_dir);
      const sq::Outcome outcome = SqueezeOneFile(name.c_str(), key, dir);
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
