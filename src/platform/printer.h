#pragma once
// The printer device PRN: the target of FILEWARD_PRINTER, either a file that
// printed text is appended to or "|command", a pipe into a command run by
// /bin/sh -c (the user's own setting). Unset, the printer is "|lp" when lp is on
// the PATH; otherwise there is no printer and PRN cannot be opened.

#include <cstdio>
#include <optional>
#include <string>

namespace dos {

/// Sets the printer target (nullopt: the default above).
void SetPrinterTarget(std::optional<std::string> target);

/// An open printer: a file descriptor, and the pipe when the target is a command.
struct PrinterSink {
  int fd = -1;
  FILE* pipe = nullptr;
};

/// Opens the printer. 0, or a DOS error number when there is none.
int OpenPrinter(PrinterSink& sink);

/// Writes all of `buf`. Printer failures throw CriticalError (not ready, out of
/// paper); returns `count`.
int WritePrinter(PrinterSink& sink, const void* buf, unsigned count);

/// Closes the printer (waiting for a print command to finish).
void ClosePrinter(PrinterSink& sink);

}  // namespace dos
