#include "fileops/copy.h"

#include <cstdio>
#include <optional>

#include "dialogue/console_dialogue.h"
#include "dialogue/progress_line.h"
#include "dialogue/work_files.h"
#include "platform/attributes.h"
#include "platform/console.h"
#include "platform/file_layer.h"
#include "platform/find.h"
#include "platform/same_file.h"
#include "table/file_table.h"
#include "table/screen_lines.h"
#include "table/tags.h"

namespace fw {
namespace {

// One read of the source fills at most this much of the work buffer.
constexpr unsigned kCopyBlock = 20000;

// The destination text as typed: "A:" alone means the root of A, not its
// current directory.
std::string ReadDestination(SetMode mode) {
  ConsoleOut("\n\nCopy to what drive\\dir");
  if (mode != SetMode::kMultiFile) ConsoleOut("\\filename");
  ConsoleOut("? ");
  char line[61];
  const int length = LineInput(line, 60);
  std::string text(line, static_cast<size_t>(length));
  if (text.size() == 2 && text[1] == ':') text += '\\';
  return text;
}

// The MULTI-FILE refusal compares texts: C:\WORK and C:\WORK\ are both the
// current directory, C:\ is a root and keeps its backslash.
bool IsCurrentDirectory(std::string text, const FileTable& table) {
  if (text.size() > 3 && text.back() == '\\') text.pop_back();
  return text == table.current_dir();
}

void CopyMarked(CommandContext& context, const std::string& directory, Mark mark, bool verify) {
  FileTable& table = context.table;
  for (int i = 0; i < table.count() && !g_stop_flag; ++i) {
    const FileEntry& e = table.entry(i);
    if (e.mark != mark || (e.attr & dos::kAttrDirectory)) continue;
    CopyOneFile(context, i, directory + e.name, verify);
    // A disk-change re-read inside the copy gave a fresh table without marks.
    if (i < table.count() && table.entry(i).mark == Mark::kTagged) {
      table.entry(i).mark = Mark::kCopied;
    }
  }
}

}  // namespace

void CopyOneFile(CommandContext& context, int index, const std::string& destination, bool verify) {
  WorkFiles& slots = g_work_files;
  // Every return closes the source; the copy is made whole only by its own
  // close below, any other return drops it.
  SlotGuard copy(slots.copy_destination, SlotGuard::AtReturn::kAbandon);
  SlotGuard input(slots.copy_source);
  g_stop_flag = false;
  FileTable& table = context.table;
  const bool single_file = context.settings.set_mode != SetMode::kMultiFile;
  const char* name = table.entry(index).name;
  const std::string source = table.PathInCurrentDir(name);
  if (!input.Hold(dos::FileOpen(source, dos::kOpenRead))) {
    g_stop_flag = true;
    DiskChangeRecovery(table, context.settings.sort);
    return;
  }
  // Only the overwrite question needs to know beforehand whether the
  // destination exists; without it the create below refuses the source itself
  // just as this test does, with the same message.
  const bool exists = verify && dos::EntryExists(destination);
  // Creating the destination truncates it: if it is the source under another
  // name, the copy would destroy what it reads.
  if (exists && dos::SameFile(source, destination)) {
    if (single_file) ShowMessage("Cannot copy file over itself.");
    return;
  }
  if (exists) {
    char question[160];
    std::snprintf(question, sizeof question, "\n%s already exists. Copy over it (Y/N)? ",
                  destination.c_str());
    ConsoleOut(question);
    const int answer = YesNoQuestion();
    ConsoleOut("\n");
    if (answer != 'Y') return;
  }
  // The question above leaves time for the destination to become the source
  // (a hard link made meanwhile): the create refuses it, and changes nothing.
  if (!copy.Hold(dos::FileCreateCopyOf(destination, slots.copy_source))) {
    if (dos::LastError() == dos::kErrSharingViolation) {
      if (single_file) ShowMessage("Cannot copy file over itself.");
      return;
    }
    g_stop_flag = true;
    ShowMessage("Cannot create destination file.");
    return;
  }
  char line[120];
  const int length =
      std::snprintf(line, sizeof line, "\nCopying %-13s   -->   %s", name, destination.c_str());
  ConsoleOut(line);
  // The source's host name (a copy under the source's own DOS name keeps it).
  LongNameOut(table.long_name(table.entry(index)), length - 1, 0);
  dos::ConsoleFlush();  // a large copy takes a while: the line is shown first

  // Every way a copy ends unfinished: the part is dropped, and a new file is
  // deleted (a replacement leaves the old file as it was).
  auto drop_copy = [&] {
    g_stop_flag = true;
    copy.Discard();
  };
  ProgressLine progress(dos::FileSizeAtOpen(slots.copy_source));
  int64_t copied = 0;
  for (;;) {
    const int n =
        dos::FileTransfer(slots.copy_source, slots.copy_destination, g_work_buffer, kCopyBlock);
    if (n == 0) break;
    if (n > 0) {
      copied += n;
      if (!progress.Step(copied)) continue;
      // Stopped by ESC: undone as a failed write is, without its message.
      progress.Stopped();
      drop_copy();
      return;
    }
    progress.Finish();
    const bool write_failed = dos::TransferWriteFailed();
    g_stop_flag = true;
    copy.Discard();
    ShowMessage(write_failed ? "Disk is full..." : "Cannot read source file.");
    break;
  }
  progress.Finish();
  // The source's close is the last word on its bytes: a network file system
  // reports a cut connection there. So it comes before the destination's close
  // makes the copy whole (a replacement takes the old file's place there), and
  // a failed one is a failed read.
  if (input.Close() != 0 && !g_stop_flag) {
    ShowMessage("Cannot read source file.");
    drop_copy();
  }
  // File systems that report write failures late report them at the close:
  // the copy on disk may be short, so it goes as a failed write does (a
  // replacement that fails to close has already given way to the old file).
  if (slots.copy_destination != 0 && copy.Finish() != 0) {
    g_stop_flag = true;
    ShowMessage("Disk is full...");
  }
}

void CopyCommand(CommandContext& context, int) {
  FileTable& table = context.table;
  const std::string text = ReadDestination(context.settings.set_mode);
  if (text.empty()) return;
  std::string destination;
  if (context.settings.set_mode != SetMode::kMultiFile) {
    const FileEntry& e = table.current();
    destination = text.back() == '\\' ? text + e.name : text;
    if (destination == table.PathInCurrentDir(e.name)) {
      ShowMessage("Cannot copy file over itself.");
    } else {
      CopyOneFile(context, table.pointer(), destination, true);
    }
  } else {
    if (IsCurrentDirectory(text, table)) {
      ShowMessage("Cannot copy files to same directory.");
      return;
    }
    destination = text.back() == '\\' ? text : text + '\\';
    if (const std::optional<Mark> mark = SelectionPrompt("Copy")) {
      ConsoleOut("Copy with overwrite verification (Y/N)? ");
      const bool verify = YesNoQuestion() == 'Y';
      g_stop_flag = false;
      CopyMarked(context, destination, *mark, verify);
    }
    ConsoleOut("\n");
  }
  if (destination[0] == table.current_dir()[0]) ShowStatusHeader(table);
}

}  // namespace fw
