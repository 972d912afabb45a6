#pragma once
// The report that follows a critical error: the message chosen by the code, the
// work files closed, the printer handle cleared.

#include "platform/critical_error.h"

namespace fw {

/// The message for a critical-error code ("Printer not ready." for kNotReady only
/// while the printer handle is not 0).
const char* CriticalErrorMessage(dos::CriticalCode code, bool printer_open);

/// Shows the message in the message form, runs CriticalErrorCleanup and sets the
/// printer handle to 0.
void CriticalErrorReport(dos::CriticalCode code);

}  // namespace fw
