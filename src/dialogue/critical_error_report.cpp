/*
 * Picks the text for a critical error, shows it, then runs the cleanup and clears the printer
 * handle.
 */
#include "dialogue/critical_error_report.h"

#include "dialogue/console_dialogue.h"
#include "dialogue/work_files.h"

namespace fw {

const char* CriticalErrorMessage(dos::CriticalCode code, bool printer_open) {
  switch (code) {
    case dos::kWriteProtect:
      return "Disk is write protected -- Remove protective tab and try again.";
    case dos::kNotReady:
      return printer_open ? "Printer not ready."
                          : "Drive has no diskette or drive close is not closed.";
    case dos::kSeekError:
    case dos::kUnknownMedia:
    case dos::kSectorNotFound:
    case dos::kWriteFault:
    case dos::kReadFault:
      return "Diskette I/O error. Check disk and try again.";
    default:
      return "Error in current operation. Try again";
  }
}

void CriticalErrorReport(dos::CriticalCode code) {
  // The message must be chosen while the printer handle still holds its value: once that is 0,
  // kNotReady gives the diskette text instead.
  ShowMessage(CriticalErrorMessage(code, g_work_files.printer != 0));
  CriticalErrorCleanup();
  g_work_files.printer = 0;
}

}  // namespace fw
