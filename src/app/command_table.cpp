#include "app/command_table.h"

#include "fileops/attributes_command.h"
#include "fileops/copy.h"
#include "fileops/delete.h"
#include "fileops/find_command.h"
#include "fileops/hunt_command.h"
#include "fileops/invoke_path_command.h"
#include "fileops/list_command.h"
#include "fileops/log_command.h"
#include "fileops/make_directory.h"
#include "fileops/rename.h"
#include "fileops/space_command.h"
#include "platform/attributes.h"
#include "platform/console.h"
#include "platform/key_decoder.h"
#include "squeeze/squeeze_command.h"
#include "table/file_table.h"
#include "table/screen_lines.h"
#include "table/sort_order.h"
#include "table/tags.h"
#include "view/execute_command.h"
#include "view/print_command.h"
#include "view/viewer.h"

namespace fw {
namespace {

void StepBackCommand(CommandContext& context, int) { context.table.StepBack(); }
void StepForwardCommand(CommandContext& context, int) { context.table.StepForward(); }

// PgDn and PgUp move 21 entries, as many as a page of the viewer holds lines.
// Unlike B and space they stop at the first and the last entry: a page key held
// down should not run past the end and start again from the other one.
constexpr int kPageOfEntries = 21;
void PageForwardCommand(CommandContext& context, int) { context.table.MoveBy(kPageOfEntries); }
void PageBackCommand(CommandContext& context, int) { context.table.MoveBy(-kPageOfEntries); }
void FirstEntryCommand(CommandContext& context, int) { context.table.MoveToFirst(); }
void LastEntryCommand(CommandContext& context, int) { context.table.MoveToLast(); }

// The commands that need neither the table nor the settings.
void HelpCommand(CommandContext& context, int) { ShowHelpScreen(context.table); }
void HuntKeyCommand(CommandContext& context, int key) { HuntCommand(key, context.settings.names); }
void SpaceKeyCommand(CommandContext&, int key) { SpaceCommand(key); }
void MakeDirectoryKeyCommand(CommandContext&, int key) { MakeDirectoryCommand(key); }

// Every command key of the program. A command that is built replaces the nullptr
// of its row with its handler; nothing else changes.
constexpr Command kCommands[] = {
    // Only while the FileTable holds at least one entry.
    {'A', RetagCommand, RunsWhen::kTableNotEmpty},
    {'B', StepBackCommand, RunsWhen::kTableNotEmpty},
    {'D', DeleteCommand, RunsWhen::kTableNotEmpty},
    {'F', FindFileCommand, RunsWhen::kTableNotEmpty},   // find
    {'G', FindAgainCommand, RunsWhen::kTableNotEmpty},  // find again
    {'H', HuntKeyCommand, RunsWhen::kTableNotEmpty},    // hunt
    {'T', TagCommand, RunsWhen::kTableNotEmpty},
    {'U', TagCommand, RunsWhen::kTableNotEmpty},
    {'+', TagCommand, RunsWhen::kTableNotEmpty},
    {'-', TagCommand, RunsWhen::kTableNotEmpty},
    {'V', ViewCommand, RunsWhen::kTableNotEmpty},          // view (WordStar flag off)
    {'W', ViewCommand, RunsWhen::kTableNotEmpty},          // view (WordStar flag on)
    {'Z', LogAtPointerCommand, RunsWhen::kTableNotEmpty},  // log to the directory at the pointer
    {'/', SortCommand, RunsWhen::kTableNotEmpty},
    {'\\', ListCommand, RunsWhen::kTableNotEmpty},  // list tagged or untagged names
    {' ', StepForwardCommand, RunsWhen::kTableNotEmpty},
    {'\r', StepForwardCommand, RunsWhen::kTableNotEmpty},
    // Single-file commands: not on a directory in SINGLE-FILE mode.
    {'C', CopyCommand, RunsWhen::kSingleFileCmd},
    {'E', ExecuteCommand, RunsWhen::kSingleFileCmd},  // execute the file at the pointer
    {'P', PrintCommand, RunsWhen::kSingleFileCmd},    // print; the printer slot is cleared after it
    {'Q', SqueezeCommand, RunsWhen::kSingleFileCmd},  // (un)squeeze
    {'R', RenameCommand, RunsWhen::kSingleFileCmd},   // rename
    {'Y', SetAttributesCommand, RunsWhen::kSingleFileCmd},  // set attributes
    // Always, also with an empty FileTable.
    {'I', InvokeCommand, RunsWhen::kAlways},  // invoke a program
    {'L', LogCommand, RunsWhen::kAlways},     // log to a new drive or directory
    {'M', ModeCommand, RunsWhen::kAlways},
    {'?', HelpCommand, RunsWhen::kAlways},
    {'S', SpaceKeyCommand, RunsWhen::kAlways},          // space on disk
    {'*', InvokePathCommand, RunsWhen::kAlways},        // show and set the invoke path
    {'.', MakeDirectoryKeyCommand, RunsWhen::kAlways},  // make a subdirectory
    // The cursor and function keys of FILEWARD_KEYS=host; without it no key
    // has these codes. F10 is the loop's, as X is.
    {dos::HostKey(dos::kScanDown), StepForwardCommand, RunsWhen::kTableNotEmpty},
    {dos::HostKey(dos::kScanUp), StepBackCommand, RunsWhen::kTableNotEmpty},
    {dos::HostKey(dos::kScanHome), FirstEntryCommand, RunsWhen::kTableNotEmpty},
    {dos::HostKey(dos::kScanEnd), LastEntryCommand, RunsWhen::kTableNotEmpty},
    {dos::HostKey(dos::kScanPgDn), PageForwardCommand, RunsWhen::kTableNotEmpty},
    {dos::HostKey(dos::kScanPgUp), PageBackCommand, RunsWhen::kTableNotEmpty},
    {dos::HostKey(dos::kScanF1), HelpCommand, RunsWhen::kAlways},
};

bool MayRun(RunsWhen when, const CommandContext& context) {
  const FileTable& table = context.table;
  switch (when) {
    case RunsWhen::kAlways:
      return true;
    case RunsWhen::kTableNotEmpty:
      return !table.empty();
    case RunsWhen::kSingleFileCmd:
      return !table.empty() && !(context.settings.set_mode == SetMode::kSingleFile &&
                                 (table.current().attr & dos::kAttrDirectory));
  }
  return false;
}

}  // namespace

const Command* FindCommand(int key) {
  for (const Command& c : kCommands)
    if (c.key == key) return &c;
  return nullptr;
}

bool CommandRuns(const CommandContext& context, int key) {
  const Command* c = FindCommand(key);
  return c != nullptr && c->handler != nullptr && MayRun(c->when, context);
}

void DispatchKey(CommandContext& context, int key) {
  if (CommandRuns(context, key)) FindCommand(key)->handler(context, key);
}

}  // namespace fw
