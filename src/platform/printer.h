#pragma once
// The printer device PRN: the target of FILEWARD_PRINTER, either a file that
// printed text is appended to or "|command", a pipe into a command run by
// /bin/sh -c (the user's own setting). Unset, the printer is "|lp" when lp is on
// the PATH; otherwise there is no printer and PRN cannot be opened.
// A print command is started by the first write, so that opening and closing
// PRN without printing anything sends no empty job. A command that cannot be
// started, that stops reading, or that ends with a status other than 0 is a
// printer that is not ready: a failed write or a failed close, never a silent
// loss of the pages.

#include <optional>
#include <string>

namespace dos {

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

/// Closes the printer, waiting for a print command to finish. 0, or a DOS
/// error number when the command failed (a status other than 0, or a write
/// that had failed) or the file could not be closed.
int ClosePrinter(PrinterSink& sink);

}  // namespace dos
