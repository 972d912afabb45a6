#pragma once
// The printer device PRN: the target of FILEWARD_PRINTER, either a file that
// printed text is appended to or "|command", a pipe into a command run by
// /bin/sh -c (the user's own setting). Unset, the printer is "|lp" when lp is on
// the PATH; otherwise there is no printer and PRN cannot be opened.
// A print command is started by the first write, so that opening and closing
// PRN without printing anything sends no empty job. A command that cannot be
// started, that stops reading, or that ends with a status other than 0 is a
// printer that is not ready: a failed write or a failed close, never a silent
// loss of the pages. So is a command that has not ended a while after its
// input was closed (a queue client waiting on a stuck server): the program does
// not wait for it longer, nor once ESC is pressed. Such a command is left to
// finish on its own and reaped at a later open or close of the printer, or at
// the end of the program.

#include <optional>
#include <string>

namespace dos {

/// How long the close of the printer waits for a print command to end once its
/// input is closed. Test builds take FILEWARD_PRINT_WAIT_MS instead.
constexpr int kPrintCommandWaitMs = 5000;

/// How long the wait goes on before it looks for ESC: a print command that ends
/// at once is not cut short by an ESC typed ahead for the command loop.
constexpr int kPrintCommandKeyGraceMs = 200;

/// Sets the printer target (nullopt: the default above).
void SetPrinterTarget(std::optional<std::string> target);

/// An open printer: a file, or a command that is started by the first write.
struct PrinterSink {
  int fd = -1;            // the file, or the pipe once the command runs
  int pid = -1;           // the running command
  std::string command{};  // the command of a "|command" target
  bool failed = false;    // the command could not be started or went away
};

/// Opens the printer. 0, or a DOS error number when there is none.
int OpenPrinter(PrinterSink& sink);

/// Writes all of `buf`. 0, or a DOS error number for a printer that is not
/// ready without a device error (the command cannot be started or went away).
/// Device failures throw CriticalError (not ready, out of paper).
int WritePrinter(PrinterSink& sink, const void* buf, unsigned count);

/// Closes the printer, waiting for a print command to finish, for at most
/// kPrintCommandWaitMs or until ESC is pressed (ESC is taken; another key stays
/// for the next read). 0, or a DOS error number when the command failed (a
/// status other than 0, or a write that had failed), had not ended by then, or
/// the file could not be closed.
int ClosePrinter(PrinterSink& sink);

}  // namespace dos
