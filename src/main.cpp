// fileward: the one-key file manager. main only sorts out the few host-style
// options, brings up the DOS services layer and hands over to start-up.
//
//   fileward [--drive MAPPING]... [START-PATH [FILE-MASK]]
//   fileward [--drive MAPPING]... --squeeze|--unsqueeze [--output DIR] FILE...
//   fileward --help | --version
//
// Exit codes: 1 after X (and at the end of piped input); 3 when the settings are
// unusable (a bad --drive or FILEWARD_DRIVES mapping, a drive root that does not
// exist, an unknown option). 0 for --help and --version. The squeeze modes: 0
// when every file was done, 1 otherwise, 2 for a usage error.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/platform.h"
#include "shell/startup.h"
#include "squeeze/command_line.h"

namespace {

constexpr int kExitBadSettings = 3;

int ShowUsage(std::vector<std::string>&) {
  std::fputs(
      "usage: fileward [--drive MAPPING]... [START-PATH [FILE-MASK]]\n"
      "       fileward [--drive MAPPING]... --squeeze|--unsqueeze [--output DIR]\n"
      "                FILE...\n"
      "       fileward --help | --version\n"
      "\n"
      "Starts in START-PATH (a drive, a directory or both: B:, \\WORK, b:\\work) and\n"
      "lists the entries matching FILE-MASK (default *.*), one at a time.\n"
      "\n"
      "  --squeeze FILE...    squeeze each FILE to its squeezed name (REPORT.TXT gives\n"
      "                       REPORT.TQT) in --output DIR, else next to the file\n"
      "  --unsqueeze FILE...  restore each squeezed FILE under its stored name, in\n"
      "                       --output DIR, else next to the file\n"
      "                       (exit status 0 only when every file was done)\n"
      "\n"
      "Settings:\n"
      "  --drive L=DIR[:ro][:label=NAME][:size=BYTES][:free=BYTES]\n"
      "                    map drive L onto host directory DIR (repeatable)\n"
      "  FILEWARD_DRIVES   the same specs, separated by commas; C: is / unless mapped\n"
      "  FILEWARD_PRINTER  where PRN goes: a file (appended to) or |command\n"
      "  FILEWARD_CHARSET  auto (UTF-8 passes) or cp437 (every high byte as CP437)\n"
      "  FILEWARD_CASE     upper: new host names keep upper case (default lower)\n"
      "  FILEWARD_DOSRUN   command that runs DOS programs (e.g. an emulator)\n"
      "\n"
      "Keys (upper or lower case):\n"
      "  A retag   B back 1   C copy   D delete   E execute   F find   G find again\n"
      "  H hunt    I invoke   L log to drive/dir  M mode      P print  Q (un)squeeze\n"
      "  R rename  S space    T tag    U untag    V view      W view WordStar\n"
      "  X exit    Y attributes        Z log to dir at pointer\n"
      "  + tag at pointer  - untag at pointer  / sort  \\ list tags  * invoke path\n"
      "  . make directory  space/Enter forward 1  ? help\n",
      stdout);
  return 0;
}

int ShowVersion(std::vector<std::string>&) {
  std::fputs("FILEWARD 2.00 (fileward " FILEWARD_VERSION ")\n", stdout);
  return 0;
}

// Options that do one job and end, looked at before anything else. Further
// one-shot modes get a row here.
struct OneShotMode {
  const char* option;
  int (*run)(std::vector<std::string>& args);
};
constexpr OneShotMode kOneShotModes[] = {
    {"--help", ShowUsage},
    {"--version", ShowVersion},
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);

  for (const OneShotMode& mode : kOneShotModes)
    for (const std::string& arg : args)
      if (arg == mode.option) return mode.run(args);

  std::string error;
  if (!dos::PlatformInit(args, error)) {
    std::fprintf(stderr, "fileward: %s\n", error.c_str());
    return kExitBadSettings;
  }
  // The squeeze modes handle their files and end; no key is read.
  for (size_t i = 0; i < args.size(); ++i) {
    if (fw::IsSqueezeModeOption(args[i])) {
      const std::string option = args[i];
      args.erase(args.begin() + static_cast<long>(i));
      dos::Terminate(fw::RunSqueezeMode(option, args));
    }
  }
  for (const std::string& arg : args) {
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      std::fprintf(stderr, "fileward: unknown option %s (see fileward --help)\n", arg.c_str());
      return kExitBadSettings;
    }
  }

  dos::ConsoleInit();
  fw::StartUp(args);
}
