// fileward: the one-key file manager. main reads the command line, brings up
// the DOS services layer and hands over to start-up or to the squeeze mode.
//
// Exit codes: 1 after X (and at the end of piped input); 3 when the settings are
// unusable (a bad --drive or FILEWARD_DRIVES mapping, a FILEWARD_TRASH other than
// on, a FILEWARD_KEYS other than host or dos, a FILEWARD_NAMES other than long or
// dos, a FILEWARD_PROGRESS other than on or off, a drive root that does not
// exist, an unknown option). 0 for --help (-h) and --version (-V).
// The squeeze modes: 0 when every file was done, 1 otherwise, 2 for a usage error, 3 for unusable
// settings.

#include <strings.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_arguments.h"
#include "app/squeeze_command_line.h"
#include "app/startup.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/settings.h"

namespace {

int ShowUsage() {
  std::fputs(
      "usage: fileward [--drive MAPPING]... [START-PATH [FILE-MASK]]\n"
      "       fileward [--drive MAPPING]... --squeeze|--unsqueeze [--output DIR]\n"
      "                [-j N] FILE...\n"
      "       fileward [--drive MAPPING]... --settings\n"
      "       fileward --help | -h | --version | -V\n"
      "\n"
      "Options may stand anywhere among the words; -- ends them.\n"
      "\n"
      "Starts in START-PATH (a drive, a directory or both: B:, \\WORK, b:\\work; or a\n"
      "host directory such as ~/src, through the drive that holds it) and lists the\n"
      "entries matching FILE-MASK (default *.*), one at a time.\n"
      "\n"
      "  --squeeze FILE...    squeeze each FILE to its squeezed name (REPORT.TXT gives\n"
      "                       REPORT.TQT) in --output DIR, else next to the file\n"
      "  --unsqueeze FILE...  restore each squeezed FILE under its stored name, in\n"
      "                       --output DIR, else next to the file\n"
      "                       (exit status 0 only when every file was done)\n"
      "  -j N, --jobs N       handle up to N files at once (default: one for each\n"
      "                       processor; -j 1 one after another); each file comes\n"
      "                       out as alone, the texts in the order of the files\n"
      "\n"
      "Settings:\n"
      "  --drive L=DIR[:ro][:label=NAME][:size=BYTES][:free=BYTES]\n"
      "                    map drive L onto host directory DIR (repeatable; the whole\n"
      "                    word is one mapping, a comma in it part of DIR)\n"
      "  FILEWARD_DRIVES   the same specs, separated by commas (\\, is a comma in DIR,\n"
      "                    \\\\ a backslash); C: is / unless mapped\n"
      "  FILEWARD_PRINTER  where PRN goes: a file (appended to) or |command\n"
      "  FILEWARD_CHARSET  auto (UTF-8 passes) or cp437 (every high byte as CP437)\n"
      "  FILEWARD_CASE     upper: new host names keep upper case (default lower)\n"
      "  FILEWARD_DOSRUN   command that runs DOS programs (e.g. an emulator)\n"
      "  FILEWARD_TRASH    on: D moves files and trees to the desktop's trash\n"
      "  FILEWARD_KEYS     host: cursor keys move, F1 help, F10 exit (default dos)\n"
      "  FILEWARD_NAMES    long: host names beside their DOS aliases (default dos)\n"
      "  FILEWARD_PROGRESS on: a long C or Q shows its progress, ESC stops it;\n"
      "                    H shows its pace, ESC ends it\n"
      "  FILEWARD_PROFILE  host: the host conveniences at once (default dos)\n"
      "  The FILEWARD_ settings may also stand in $XDG_CONFIG_HOME/fileward/config\n"
      "  (else ~/.config/fileward/config), one NAME=value a line; the environment\n"
      "  wins over the file, --drive over both. --settings shows what is in force.\n"
      "  PATH, COMSPEC     read in DOS form; an entry on no drive is left out and\n"
      "                    named on stderr (map a drive onto it to reach it)\n"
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

// A value as it may be shown on a terminal: control bytes as \xNN, so that
// they can be told apart and typed again; everything else as the console
// renders outside text (no C1 code or broken sequence reaches the terminal).
std::string Shown(const std::string& value) {
  const char* charset = dos::Setting("FILEWARD_CHARSET");
  const dos::Charset cs = charset != nullptr && strcasecmp(charset, "cp437") == 0
                              ? dos::Charset::kCp437
                              : dos::Charset::kAuto;
  std::string out;
  size_t run = 0;  // start of the bytes not yet rendered
  for (size_t i = 0; i <= value.size(); ++i) {
    const auto c = i < value.size() ? static_cast<unsigned char>(value[i]) : 0;
    if (i < value.size() && c >= 0x20 && c != 0x7F) continue;
    dos::RenderName(std::string_view(value).substr(run, i - run), cs, out);
    if (i < value.size()) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
    run = i + 1;
  }
  return out;
}

// --settings: every setting, its value and where the value came from, then
// the mappings of the command line, which come after them.
int ShowSettings(const fw::ProgramArguments& program) {
  std::string error;
  if (!dos::LoadSettings(error)) {
    dos::ConsoleErrorLine(error);
    return fw::kExitBadSettings;
  }
  const std::string file = dos::SettingsFilePath();
  std::string text =
      "settings file: " + (file.empty() ? std::string("none (no HOME)") : Shown(file)) + "\n";
  for (const dos::SettingValue& v : dos::AllSettings()) {
    switch (v.source) {
      case dos::SettingSource::kNone:
        text += v.name + " is not set\n";
        break;
      case dos::SettingSource::kEnvironment:
        text += v.name + "=" + Shown(v.value) + "  (environment)\n";
        break;
      case dos::SettingSource::kFile:
        text += v.name + "=" + Shown(v.value) + "  (" + Shown(v.where) + ")\n";
        break;
      case dos::SettingSource::kProfile:
        text += v.name + "=" + Shown(v.value) + "  (FILEWARD_PROFILE=host)\n";
        break;
    }
  }
  for (const std::string& word : program.drive_words)
    text += "--drive " + Shown(word) + "  (command line)\n";
  std::fputs(text.c_str(), stdout);
  return 0;
}

int ShowVersion() {
  std::fputs("FILEWARD 2.00 (fileward " FILEWARD_VERSION ")\n", stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  fw::ProgramArguments program;
  std::string error;
  if (const int status = fw::ParseProgramArguments(args, program, error); status != 0) {
    dos::ConsoleErrorLine(error);
    return status;
  }
  if (program.mode == fw::ProgramMode::kHelp) return ShowUsage();
  if (program.mode == fw::ProgramMode::kVersion) return ShowVersion();
  if (program.mode == fw::ProgramMode::kSettings) return ShowSettings(program);

  if (!dos::PlatformInit(program.drives, error)) {
    dos::ConsoleErrorLine(error);
    return fw::kExitBadSettings;
  }
  // The squeeze modes handle their files and end; no key is read.
  if (program.mode == fw::ProgramMode::kSqueeze || program.mode == fw::ProgramMode::kUnsqueeze) {
    const char key = program.mode == fw::ProgramMode::kSqueeze ? 'S' : 'U';
    dos::Terminate(fw::RunSqueezeMode(key, program.output_dir, program.words, program.jobs));
  }
  dos::ConsoleInit();
  fw::StartUp(program.words);
}
