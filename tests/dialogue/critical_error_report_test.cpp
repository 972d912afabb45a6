/*
 * Checks the message chosen for each critical error code, with the printer open or not. Of the
 * codes tried both ways (0, 2 and 11), only 2 changes its message with the printer.
 */
#include "dialogue/critical_error_report.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

TEST(CriticalErrorMessage, ChosenByTheCodeAlone) {
  const char* write_protect = "Disk is write protected -- Remove protective tab and try again.";
  const char* no_diskette = "Drive has no diskette or drive close is not closed.";
  const char* io_error = "Diskette I/O error. Check disk and try again.";
  const char* other = "Error in current operation. Try again";
  // Codes 6, 7, 8, 10 and 11 share the I/O message but 9 gets the general one, so a plain range
  // from 6 to 11 would not do.
  struct Case {
    int code;
    bool printer_open;
    const char* message;
  } cases[] = {
      {0, false, write_protect}, {0, true, write_protect},
      {2, false, no_diskette},   {2, true, "Printer not ready."},
      {6, false, io_error},      {7, false, io_error},
      {8, false, io_error},      {10, false, io_error},
      {11, false, io_error},     {11, true, io_error},
      {1, false, other},         {3, false, other},
      {4, false, other},         {5, false, other},
      {9, true, other},          {12, false, other},
      {200, false, other},
  };
  // Plain numbers are cast to the enum so that one like 200 can be tried too.
  for (const auto& c : cases)
    EXPECT_STREQ(CriticalErrorMessage(static_cast<dos::CriticalCode>(c.code), c.printer_open),
                 c.message)
        << c.code << (c.printer_open ? " printer" : "");
}

}  // namespace
}  // namespace fw
