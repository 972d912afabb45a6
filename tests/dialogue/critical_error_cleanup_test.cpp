// The report after a critical error: the message by code and printer slot, the
// work files closed and the printer slot cleared.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dialogue/critical_error_report.h"
#include "dialogue/work_files.h"
#include "harness/transcript.h"
#include "platform/file_layer.h"
#include "platform/platform.h"

namespace fw {
namespace {

// The same code is reported twice. With 7 in the printer slot it gives the printer message; that
// report sets the slot to 0, so the second one gives the diskette message.
TEST(CriticalErrorReport, PrinterSlotChoosesThePrinterMessageAndIsCleared) {
  const auto r = fw_test::RunWithConsole("", [] {
    g_work_files.printer = 7;  // as while P runs
    CriticalErrorReport(dos::kNotReady);
    fw_test::ChildPrintf("|%d", g_work_files.printer);
    CriticalErrorReport(dos::kNotReady);  // a later not-ready outside printing
  });
  EXPECT_TRUE(
      fw_test::SameOutput("\n\r\n\rPrinter not ready.\a\n\r\n\r|0"
                          "\n\r\n\rDrive has no diskette or drive close is not closed.\a\n\r\n\r",
                          r.out));
}

// The clean-up must close handles for writing and for reading alike, set their slots to 0, and
// leave the three bytes written on the disk.
TEST(CriticalErrorCleanup, ClosesEveryOpenSlotAndKeepsWhatWasWritten) {
  const fw_test::ScratchDir dir("fileward-cleanup-");
  const std::string host = dir.path();
  const auto r = fw_test::RunWithConsole("", [host] {
    std::vector<dos::DriveSpec> specs;
    std::string error;
    if (!dos::ParseDriveSpecs("C=" + host, specs, error) || !dos::PlatformInit(specs, error)) {
      fw_test::ChildPrintf("init: %s", error.c_str());
      return;
    }
    g_work_files.copy_destination = dos::FileCreate("C:\\OUT.TXT");
    dos::FileWrite(g_work_files.copy_destination, "abc", 3);
    // Opens the same file again, so that two slots hold separate handles.
    g_work_files.view_file = dos::FileOpen("C:\\OUT.TXT", dos::kOpenRead);
    // Copied first, because the clean-up zeroes the slots and the handles could not be asked about
    // afterwards.
    const int a = g_work_files.copy_destination, b = g_work_files.view_file;
    fw_test::ChildPrintf("%d %d|", dos::IsOpen(a), dos::IsOpen(b));
    CriticalErrorCleanup();
    fw_test::ChildPrintf("%d %d|%d %d", dos::IsOpen(a), dos::IsOpen(b),
                         g_work_files.copy_destination, g_work_files.view_file);
  });
  EXPECT_EQ(r.out, "1 1|0 0|0 0");
  std::string content;
  // OUT.TXT is out.txt on the host. If it is missing, content stays empty and the comparison below
  // fails.
  if (FILE* f = std::fopen((host + "/out.txt").c_str(), "r")) {
    char buf[16] = {};
    content.assign(buf, std::fread(buf, 1, sizeof buf, f));
    std::fclose(f);
  }
  EXPECT_EQ(content, "abc");  // closed, neither deleted nor truncated
}

}  // namespace
}  // namespace fw
