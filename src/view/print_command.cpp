#include "view/print_command.h"

#include <optional>
#include <string>

#include "dialogue/console_dialogue.h"
#include "dialogue/work_files.h"
#include "platform/file_layer.h"
#include "table/file_table.h"
#include "table/tags.h"
#include "view/expand_line.h"
#include "view/line_reader.h"

namespace fw {
namespace {

constexpr int kPrintLimit = 448;  // 447 characters and the NUL

// Whether "Printer not ready. Aborting." was shown in this print command: it is
// shown once, whether the failure came at a write or at the close.
bool g_printer_failure_shown = false;

void PrinterNotReady() {
  if (!g_printer_failure_shown) ShowMessage("Printer not ready. Aborting.");
  g_printer_failure_shown = true;
}

// Sends `bytes` to the printer; on failure says so and sets the stop flag.
bool SendToPrinter(const std::string& bytes) {
  if (dos::FileWrite(g_work_files.printer, bytes.data(), static_cast<unsigned>(bytes.size())) ==
      static_cast<int>(bytes.size()))
    return true;
  PrinterNotReady();
  g_stop_flag = true;
  return false;
}

}  // namespace

bool PrintFile(CommandContext& context, int index) {
  const int handle = dos::FileOpen(context.table.entry(index).name, dos::kOpenRead);
  if (handle < 0) {
    DiskChangeRecovery(context.table, context.settings.sort);
    return false;
  }
  SlotGuard view(g_work_files.view_file);
  view.Hold(handle);
  g_stop_flag = false;
  // A printer that appends to this very file would read its own output back
  // without end, until the disk is full.
  if (dos::SameOpenFile(handle, g_work_files.printer)) {
    PrinterNotReady();
    g_stop_flag = true;
  }
  LineReader reader(handle);
  char line[kPrintLimit + 1];
  std::string expanded, out;
  const bool wordstar = context.settings.wordstar == WordStar::kOn;
  while (!g_stop_flag) {
    const int n = reader.ReadLine(line, kPrintLimit);
    if (n == 0) break;
    const std::string_view text =
        ExpandLine(std::string_view(line, static_cast<size_t>(n)), wordstar, expanded);
    // The whole line goes out in one write; the bytes are those of a write per
    // character.
    out.clear();
    for (const char c : text) {
      if (c == '\n') out.push_back('\r');
      out.push_back(c);
    }
    SendToPrinter(out);
  }
  view.Close();  // before the form feed, which may fail
  if (g_stop_flag) return false;
  return SendToPrinter("\f");
}

void PrintCommand(CommandContext& context, int) {
  FileTable& table = context.table;
  WordStar& wordstar = context.settings.wordstar;
  wordstar = WordStar::kOff;
  ConsoleOut("\n\nPrint file(s) in WordStar format (Y/N)? ");
  if (YesNoQuestion() == 'Y') wordstar = WordStar::kOn;
  g_printer_failure_shown = false;
  // Emptied at every return, so that a later disk error is not told as the
  // printer's; after a critical error the report, which tells it by this
  // slot, empties it.
  SlotGuard printer(g_work_files.printer);
  g_work_files.printer = dos::FileOpen("PRN:", dos::kOpenReadWrite);
  if (context.settings.set_mode != SetMode::kMultiFile) {
    PrintFile(context, table.pointer());
  } else if (const std::optional<Mark> mark = SelectionPrompt("Print")) {
    g_stop_flag = false;
    // Directories are not passed over: each one cannot be opened and so brings
    // the disk-change recovery, and printing goes on at the next position.
    for (int i = 0; i < table.count() && !g_stop_flag; ++i)
      if (table.entry(i).mark == *mark) PrintFile(context, i);
  }
  if (printer.Close() != 0) PrinterNotReady();
}

}  // namespace fw
