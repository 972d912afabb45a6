#include "dialogue/critical_error_report.h"

#include "dialogue/console_dialogue.h"
#include "dialogue/work_files.h"

namespace fw {

const char* CriticalErrorMessage(uint8_t code, bool printer_open) {
  switch (code) {
    case 0:
      return "Disk is write protected -- Remove protective tab and try again.";
    case 2:
      return printer_open ? "Printer not ready."
                          : "Drive has no diskette or drive close is not closed.";
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
      return "Diskette I/O error. Check disk and try again.";
    default:
      return "Error in current operation. Try again";
  }
}

void CriticalErrorReport(uint8_t code) {
  ShowMessage(CriticalErrorMessage(code, g_work_files.printer != 0));
  CriticalErrorCleanup();
  g_work_files.printer = 0;
}

}  // namespace fw
