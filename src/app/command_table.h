#pragma once
// The key dispatch of the command loop: one row per command key, with the
// handler and when it may run. Keys without a handler yet are echoed by the loop
// and run nothing, as keys that name no command do.

#include "table/command_context.h"

namespace fw {

/// A command handler; it gets the loop's table and settings and the key that
/// chose it (upper case; a cursor or function key as dos::HostKey(scan code)).
using CommandHandler = void (*)(CommandContext& context, int key);

/// When a command may run.
enum class RunsWhen {
  kAlways,         // also with an empty FileTable
  kTableNotEmpty,  // only while the FileTable holds at least one entry
  kSingleFileCmd,  // as kTableNotEmpty, and not on a directory in SINGLE-FILE mode
};

struct Command {
  int key;
  CommandHandler handler;  // nullptr: not built yet
  RunsWhen when;
};

/// The row for `key`, or nullptr when no command has that key.
const Command* FindCommand(int key);

/// True when `key` has a handler that may run on `context` now.
bool CommandRuns(const CommandContext& context, int key);

/// Runs the command of `key` on `context` if it has a handler and may run now;
/// otherwise does nothing.
void DispatchKey(CommandContext& context, int key);

}  // namespace fw
