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

TEST_F(PlatformStart, TakesItsOwnOptionsAndLeavesTheRest) {
  MakeDir("e");
  MakeDir("f");
  setenv("FILEWARD_DRIVES", ("E=" + Host("e") + ":ro,F=/nonexistent").c_str(), 1);
  std::vector<std::string> args = {"B:\\WORK", "--drive", "F=" + Host("f"), "*.TXT",
                                   "--drive=G=" + root_ + ":label=G"};
  std::string error;
  ASSERT_TRUE(dos::PlatformInit(args, error)) << error;  // the option's F: replaces the variable's
  EXPECT_EQ(args, (std::vector<std::string>{"B:\\WORK", "*.TXT"}));
  EXPECT_TRUE(dos::DriveExists('e'));
  EXPECT_TRUE(dos::DriveExists('F'));
  EXPECT_TRUE(dos::DriveExists('G'));
  EXPECT_EQ(dos::DriveCount(), 7);
  EXPECT_EQ(List("G:\\*.*", 0x08), (std::vector<std::string>{"G"}));

  for (std::vector<std::string> bad :
       {std::vector<std::string>{"--drive"}, {"--drive=Z"}, {"--drive", "H=/nonexistent"}}) {
    EXPECT_FALSE(dos::PlatformInit(bad, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(PlatformStart, CaseAndFaultsFromTheEnvironment) {
  setenv("FILEWARD_DRIVES", ("D=" + root_).c_str(), 1);
  setenv("FILEWARD_CASE", "upper", 1);
  setenv("FILEWARD_FAULTS", "create:1:EACCES", 1);
  std::vector<std::string> args;
  std::string error;
  ASSERT_TRUE(dos::PlatformInit(args, error)) << error;
#ifdef FILEWARD_FAULT_SEAM
  EXPECT_EQ(dos::FileCreate("D:\\FIRST.TXT"), -1);
  EXPECT_EQ(dos::LastError(), 5);
#endif
  dos::ClearFaults();
  int h = dos::FileCreate("D:\\second.txt");
  ASSERT_GE(h, 5);
  dos::FileClose(h);
  EXPECT_EQ(HostEntries(), (std::set<std::string>{"SECOND.TXT"}));
}

TEST(PlatformEnd, TerminateEndsWithTheCode) {
  EXPECT_EXIT(dos::Terminate(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
