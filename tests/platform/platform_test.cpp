/*
 * Checks platform start-up and its end. PlatformInit is given drive mappings as the command line
 * would supply them, merged with those in the environment, and the outcome is read back through
 * drive queries, listings, error texts and the host directory. Each test sets its environment
 * variables before calling PlatformInit, and the fixture removes them afterwards because they
 * belong to the whole process.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "fs_fixture.h"
#include "platform/fault_injection.h"
#include "platform/file_layer.h"
#include "platform/name_view.h"

namespace {

using fw_test::ScratchDrive;

class PlatformStart : public ScratchDrive {
 protected:
  void TearDown() override {
    unsetenv("FILEWARD_DRIVES");
    unsetenv("FILEWARD_CASE");
    unsetenv("FILEWARD_FAULTS");
    dos::SetNewNamesUpperCase(false);
    ScratchDrive::TearDown();
  }
};

// The mappings of `text`, parsed as the command line hands them over.
std::vector<dos::DriveSpec> Specs(const std::string& text) {
  std::vector<dos::DriveSpec> specs;
  std::string error;
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  EXPECT_TRUE(dos::ParseDriveSpecs(text, specs, error)) << error;
  return specs;
}

TEST_F(PlatformStart, TheCommandLineMappingsWinOverTheVariable) {
  MakeDir("e");
  MakeDir("f");
  setenv("FILEWARD_DRIVES", ("E=" + Host("e") + ":ro,F=/nonexistent").c_str(), 1);
  std::string error;
  // The option's F: replaces the variable's, whose root would not do.
  ASSERT_TRUE(dos::PlatformInit(Specs("F=" + Host("f") + ",G=" + root_ + ":label=G"), error))
      << error;
  EXPECT_TRUE(dos::DriveExists('e'));
  EXPECT_TRUE(dos::DriveExists('F'));
  EXPECT_TRUE(dos::DriveExists('G'));
  // G is the seventh letter and the highest one mapped here.
  EXPECT_EQ(dos::DriveCount(), 7);
  EXPECT_EQ(List("G:\\*.*", 0x08), (std::vector<std::string>{"G"}));

  // The variable still holds F=/nonexistent, which nothing would override now, so it has to go for
  // the error to be about H: alone.
  unsetenv("FILEWARD_DRIVES");
  EXPECT_FALSE(dos::PlatformInit(Specs("H=/nonexistent"), error));
  EXPECT_EQ(error, "drive H: root directory /nonexistent does not exist");
  setenv("FILEWARD_DRIVES", "Z", 1);
  EXPECT_FALSE(dos::PlatformInit({}, error));
  EXPECT_EQ(error, "FILEWARD_DRIVES: bad drive mapping 'Z': expected LETTER=PATH");
}

TEST_F(PlatformStart, CaseAndFaultsFromTheEnvironment) {
  setenv("FILEWARD_DRIVES", ("D=" + root_).c_str(), 1);
  setenv("FILEWARD_CASE", "upper", 1);
  setenv("FILEWARD_FAULTS", "create:1:EACCES", 1);
  std::string error;
  ASSERT_TRUE(dos::PlatformInit({}, error)) << error;
#ifdef FILEWARD_FAULT_SEAM
  EXPECT_EQ(dos::FileCreate("D:\\FIRST.TXT"), -1);
  EXPECT_EQ(dos::LastError(), dos::kErrAccessDenied);
#endif
  dos::ClearFaults();
  int h = dos::FileCreate("D:\\second.txt");
  // Handles 0 to 4 are the DOS standard devices, so a file opened by the program starts at 5.
  ASSERT_GE(h, 5);
  dos::FileClose(h);
  // The name was given in lower case, so its upper-case form shows that FILEWARD_CASE took effect.
  EXPECT_EQ(HostEntries(), (std::set<std::string>{"SECOND.TXT"}));
}

// EXPECT_EXIT runs the call in a child process, so Terminate does not end the test run.
TEST(PlatformEnd, TerminateEndsWithTheCode) {
  EXPECT_EXIT(dos::Terminate(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
