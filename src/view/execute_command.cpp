/*
 * Runs the current entry or a typed program as a child process, then rereads the directory.
 * Execute settles the name, checks its extension and existence, and asks for parameters;
 * RunProgram echoes the command line, starts the child and refreshes the table. A check that fails
 * returns before RunProgram, so nothing is started.
 */
#include "view/execute_command.h"

#include "dialogue/console_dialogue.h"
#include "dialogue/run_settings.h"
#include "platform/console.h"
#include "platform/environment_lookup.h"
#include "platform/exec.h"
#include "platform/find.h"
#include "table/file_table.h"
#include "view/program_search.h"

namespace fw {
namespace {

constexpr int kMaxProgramName = 65;
constexpr int kMaxParameters = 51;

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

void Execute(CommandContext& context, bool invoke) {
  std::string name;
  if (invoke) {
    ConsoleOut("\nEnter program name: ");
    char typed[kMaxProgramName + 1];
    if (LineInput(typed, kMaxProgramName) == 0) return;
    name = typed;
    // A failed search leaves the name as typed and the checks below go on with it, so a program in
    // the current directory can still run.
    if (!ProgramSearch(context.settings.invoke_path, name)) ShowMessage("Program not found!");
  } else {
    name = context.table.current().name;
  }

  // As on DOS only the three program extensions run; on this host also a file
  // that the host itself marks as a program.
  if (!Contains(name, ".EXE") && !Contains(name, ".COM") && !Contains(name, ".BAT") &&
      !dos::IsHostExecutable(name)) {
    ShowMessage("Only '.BAT','.COM', and '.EXE' files may be executed.");
    return;
  }
  if (!dos::EntryExists(name)) {
    // A typed name may simply be wrong, but a listed entry that is missing means the table no
    // longer matches the disk.
    if (invoke) {
      ShowMessage("File does not exist.");
    } else {
      DiskChangeRecovery(context.table, context.settings.sort);
    }
    return;
  }
  if (name == "COMMAND.COM") {
    ShowMessage("Cannot execute 'COMMAND.COM'. Please use SUSPEND COMMAND.");
    return;
  }

  ConsoleOut("\nEnter program parameters: ");
  char parameters[kMaxParameters + 1];
  // An empty answer does not end the command here, as it does for the program name.
  dos::ConsoleReadLine(parameters, kMaxParameters);

  if (Contains(name, ".BAT")) {
    std::string comspec;
    if (!EnvironmentLookup("COMSPEC", comspec)) {
      ShowMessage("Bad comspec. Cannot execute BATCH file.");
      return;
    }
    // GO.BAT with the parameter X becomes the tail "/c GO.BAT X".
    RunProgram(context, comspec, "/c " + name + " " + parameters);
  } else {
    RunProgram(context, name, parameters);
  }
}

}  // namespace

void ExecuteCommand(CommandContext& context, int) { Execute(context, false); }

void InvokeCommand(CommandContext& context, int) { Execute(context, true); }

void RunProgram(CommandContext& context, const std::string& program, const std::string& tail) {
  // The first two characters of the directory give the drive: in C:\SUB, EDIT.EXE with A.TXT is
  // echoed as C:EDIT.EXE A.TXT.
  const std::string line =
      "\n\n" + context.table.current_dir().substr(0, 2) + program + " " + tail + "\n";
  ConsoleOut(line.c_str());
  if (dos::Exec(program, tail) == -1) {
    ConsoleOut("\n\nSorry, you do not have enough memory.\n");
  } else {
    ConsoleOut("\n\nPress any key to return to FILEWARD\n");
    // One code, as every key read takes: an extended key leaves its scan code
    // for the command loop.
    RawKeyRead();
  }
  ReRead(context.table, context.settings.sort);
}

}  // namespace fw
