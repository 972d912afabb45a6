// The scoped owner of a work-file slot: what a return closes or drops, and what
// a critical error leaves to the report's clean-up.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/critical_error_report.h"
#include "dialogue/work_files.h"
#include "harness/transcript.h"
#include "platform/critical_error.h"
#include "platform/file_layer.h"
#include "platform/platform.h"

namespace fw {
namespace {

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class SlotGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(mkdtemp(dir_), nullptr);
    host_ = dir_;
    std::ofstream(host_ + "/old.txt") << "old";
  }
  void TearDown() override {
    std::remove((host_ + "/old.txt").c_str());
    std::remove((host_ + "/new.txt").c_str());
    ::rmdir(dir_);
  }

  // Runs `body` in a child with drive C on the scratch directory.
  std::string Run(const std::function<void()>& body) {
    const std::string host = host_;
    return fw_test::RunWithConsole("",
                                   [host, body] {
                                     std::vector<dos::DriveSpec> specs;
                                     std::string error;
                                     if (!dos::ParseDriveSpecs("C=" + host, specs, error) ||
                                         !dos::PlatformInit(specs, error)) {
                                       fw_test::ChildPrintf("init: %s", error.c_str());
                                       return;
                                     }
                                     body();
                                   })
        .out;
  }

  char dir_[32] = "/tmp/fileward-slots-XXXXXX";
  std::string host_;
};

TEST_F(SlotGuardTest, AReturnClosesTheInputAndDropsAnOutputNotClosed) {
  const std::string out = Run([] {
    int input = 0, output = 0;
    {
      SlotGuard in(g_work_files.copy_source);
      SlotGuard copy(g_work_files.copy_destination, SlotGuard::AtReturn::kAbandon);
      in.Hold(dos::FileOpen("C:\\OLD.TXT", dos::kOpenRead));
      copy.Hold(dos::FileCreate("C:\\OLD.TXT"));  // to replace it
      dos::FileWrite(g_work_files.copy_destination, "new", 3);
      input = g_work_files.copy_source;
      output = g_work_files.copy_destination;
    }
    fw_test::ChildPrintf("%d %d|%d %d", dos::IsOpen(input), dos::IsOpen(output),
                         g_work_files.copy_source, g_work_files.copy_destination);
  });
  EXPECT_EQ(out, "0 0|0 0");
  EXPECT_EQ(Contents(host_ + "/old.txt"), "old");  // the replacement was never made whole
}

TEST_F(SlotGuardTest, CloseEmptiesTheSlotAndMakesTheOutputWhole) {
  const std::string out = Run([] {
    SlotGuard copy(g_work_files.copy_destination, SlotGuard::AtReturn::kAbandon);
    SlotGuard printer(g_work_files.printer);
    const bool held = copy.Hold(dos::FileCreate("C:\\NEW.TXT"));
    dos::FileWrite(g_work_files.copy_destination, "new", 3);
    const int handle = g_work_files.copy_destination;
    const int closed = copy.Close();
    // A failed open is kept as it came (the printer's) and closes to nothing.
    const bool failed_held = printer.Hold(-1);
    g_work_files.printer = -1;
    const int printer_closed = printer.Close();
    fw_test::ChildPrintf("%d %d %d %d|%d %d %d", held, closed, dos::IsOpen(handle),
                         g_work_files.copy_destination, failed_held, printer_closed,
                         g_work_files.printer);
  });
  EXPECT_EQ(out, "1 0 0 0|0 0 0");
  EXPECT_EQ(Contents(host_ + "/new.txt"), "new");
}

// The report tells a printer failure by the printer slot, so a critical error
// thrown through P must leave it set; the report's clean-up closes the slots.
TEST_F(SlotGuardTest, ACriticalErrorLeavesTheSlotsToTheReport) {
  const std::string out = Run([] {
    int input = 0;
    try {
      SlotGuard printer(g_work_files.printer);
      SlotGuard view(g_work_files.view_file);
      g_work_files.printer = -1;  // a printer that did not open
      view.Hold(dos::FileOpen("C:\\OLD.TXT", dos::kOpenRead));
      input = g_work_files.view_file;
      throw dos::CriticalError{dos::kNotReady};
    } catch (const dos::CriticalError& e) {
      fw_test::ChildPrintf("%d %d|", dos::IsOpen(input), g_work_files.printer);
      CriticalErrorReport(e.code);
    }
    fw_test::ChildPrintf("|%d %d %d", dos::IsOpen(input), g_work_files.view_file,
                         g_work_files.printer);
  });
  EXPECT_TRUE(fw_test::SameOutput("1 -1|\n\r\n\rPrinter not ready.\a\n\r\n\r|0 0 0", out));
}

}  // namespace
}  // namespace fw
