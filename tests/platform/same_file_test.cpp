/*
 * Checks that dos::SameFile goes by the host file behind two DOS paths and not by their spelling.
 * SetUp builds one small tree, which the tests reach through relative names, links and a second
 * drive.
 */
#include "platform/same_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "fs_fixture.h"
#include "platform/critical_error.h"

namespace {

using fw_test::ScratchDrive;

class SameFileTest : public ScratchDrive {
 protected:
  void SetUp() override {
    ScratchDrive::SetUp();
    MakeDir("work");
    Touch("work/report.txt", "source");
    Touch("work/other.txt", "other");
    Touch("work/my long name.text", "long");
  }
};

TEST_F(SameFileTest, OneFileUnderEveryName) {
  ASSERT_EQ(::symlink("report.txt", Host("work/link.txt").c_str()), 0);
  ASSERT_EQ(::link(Host("work/report.txt").c_str(), Host("work/hard.txt").c_str()), 0);
  // The names below that give no full path resolve from here.
  ASSERT_EQ(dos::ChangeDirectory("D:\\WORK"), 0);
  for (const char* other : {"REPORT.TXT", ".\\REPORT.TXT", "..\\WORK\\REPORT.TXT", "D:report.txt",
                            "D:\\WORK\\LINK.TXT", "D:\\WORK\\HARD.TXT"}) {
    EXPECT_TRUE(dos::SameFile("D:\\WORK\\REPORT.TXT", other)) << other;
  }
  EXPECT_FALSE(dos::SameFile("D:\\WORK\\REPORT.TXT", "D:\\WORK\\OTHER.TXT"));
  EXPECT_FALSE(dos::SameFile("D:\\WORK\\REPORT.TXT", "D:\\WORK\\MISSING.TXT"));
}

TEST_F(SameFileTest, TwoDrivesOnOneDirectory) {
  dos::DriveSpec e;
  e.letter = 'E';
  e.root = root_ + "/work";
  // E:\REPORT.TXT is now work/report.txt, the file D: reaches one directory further down.
  MapDrives({e});
  EXPECT_TRUE(dos::SameFile("D:\\WORK\\REPORT.TXT", "E:\\REPORT.TXT"));
  EXPECT_FALSE(dos::SameFile("D:\\WORK\\REPORT.TXT", "E:\\OTHER.TXT"));
}

TEST_F(SameFileTest, CriticalErrorOfTheLookIsRaised) {
  // With its first stat failing, the call must throw rather than answer false.
  dos::SetFault(dos::HostCall::kStat, 1, EIO);
  EXPECT_THROW(dos::SameFile("D:\\WORK\\REPORT.TXT", "D:\\WORK\\OTHER.TXT"), dos::CriticalError);
}

}  // namespace
