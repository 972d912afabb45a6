/*
 * Exercises the directory calls, the disk-space query, the register interface and the packing of
 * dates, using a scratch drive mapped as D: where files are needed. The directory test is one
 * running story in which each step relies on the current directory and the entries left by the
 * steps before it. The register tests load a function number into the high byte of ax, call
 * DosCall and read the answer from the same registers.
 */
#include "platform/directories.h"

#include <gtest/gtest.h>

#include "fs_fixture.h"
#include "platform/dos_regs.h"
#include "platform/dos_time.h"
#include "platform/return_code.h"

namespace {

using fw_test::ScratchDrive;

class Directories : public ScratchDrive {};

TEST_F(Directories, MakeChangeAndRemove) {
  EXPECT_EQ(dos::MakeDirectory("D:\\WORK"), 0);
  EXPECT_TRUE(Exists("work"));
  EXPECT_EQ(dos::MakeDirectory("D:\\WORK"), dos::kErrAccessDenied);
  EXPECT_EQ(dos::MakeDirectory("D:\\NOPE\\SUB"), dos::kErrPathNotFound);
  // A character that no DOS name may hold counts as a bad path, while a device name is a name that
  // is taken.
  EXPECT_EQ(dos::MakeDirectory("D:\\A|B"), dos::kErrPathNotFound);
  EXPECT_EQ(dos::MakeDirectory("D:\\CON"), dos::kErrAccessDenied);
  EXPECT_EQ(dos::MakeDirectory("Q:\\X"), dos::kErrPathNotFound);
  EXPECT_EQ(dos::ChangeDirectory("WORK"), 0);
  EXPECT_EQ(dos::MakeDirectory("old"), 0);
  EXPECT_TRUE(Exists("work/old"));
  std::string cwd;
  // Drives count from 1 here, so 4 is D, and 0 stands for the current drive. The path comes
  // without letter or leading backslash, which makes the root an empty string.
  EXPECT_EQ(dos::GetCurrentDirectory(4, cwd), 0);
  EXPECT_EQ(cwd, "WORK");
  Touch("work/old/file");
  EXPECT_EQ(dos::RemoveDirectory("OLD"), dos::kErrAccessDenied);  // not empty
  std::filesystem::remove(Host("work/old/file"));
  EXPECT_EQ(dos::RemoveDirectory("D:\\WORK"), dos::kErrCurrentDirectory);  // the current directory
  EXPECT_EQ(dos::RemoveDirectory("OLD"), 0);
  EXPECT_FALSE(Exists("work/old"));
  EXPECT_EQ(dos::RemoveDirectory("OLD"), dos::kErrPathNotFound);
  EXPECT_EQ(dos::ChangeDirectory("\\NOWHERE"), dos::kErrPathNotFound);
  EXPECT_EQ(dos::ChangeDirectory(".."), 0);
  EXPECT_EQ(dos::GetCurrentDirectory(0, cwd), 0);
  EXPECT_EQ(cwd, "");
  Touch("plain");
  EXPECT_EQ(dos::ChangeDirectory("PLAIN"), dos::kErrPathNotFound);
}

TEST_F(Directories, FreeSpaceIs64BitAndTheFixedFiguresWin) {
  dos::DiskFreeSpace fs = dos::GetDiskFreeSpace(4);
  EXPECT_TRUE(fs.valid);
  EXPECT_GT(fs.total_bytes, 0u);
  // Drive 17 would be Q, which is not mapped.
  EXPECT_FALSE(dos::GetDiskFreeSpace(17).valid);
  MapDrives({}, ":size=250000000000:free=5000000000");
  fs = dos::GetDiskFreeSpace(0);
  EXPECT_EQ(fs.total_bytes, 250000000000u);
  EXPECT_EQ(fs.free_bytes, 5000000000u);

  // The register form clamps to what 16-bit factors can carry.
  dos::DosRegs r;
  r.ax = 0x3600;
  r.dx = 4;
  dos::DosCall(0x21, r);
  // The product is clusters times sectors per cluster times bytes per sector. It stops at 65535 *
  // 128 * 512 = 4294901760 bytes; total and free space both exceed that, so bx equals dx.
  EXPECT_EQ(uint64_t{r.dx} * r.ax * r.cx, 0xFFFFu * 128 * 512);
  EXPECT_EQ(r.bx, r.dx);
  MapDrives({}, ":size=1000000:free=250000");
  r.ax = 0x3600;
  r.dx = 0;
  dos::DosCall(0x21, r);
  EXPECT_EQ(r.ax, 1);
  // Small sizes are rounded down to whole sectors: 1000000 bytes give 1953 sectors, or 999936
  // bytes.
  EXPECT_EQ(uint64_t{r.dx} * r.ax * r.cx, 1000000u / 512 * 512);
  EXPECT_EQ(uint64_t{r.bx} * r.ax * r.cx, 250000u / 512 * 512);
  r.ax = 0x3600;
  r.dx = 17;
  dos::DosCall(0x21, r);
  EXPECT_EQ(r.ax, 0xFFFF);
}

TEST(DosRegisters, SmallServices) {
  dos::DosRegs r;
  r.ax = 0x3000;
  dos::DosCall(0x21, r);
  EXPECT_EQ(r.ax & 0xFF, 5);
  dos::SetLastReturnCode(3);
  r.ax = 0x4D00;
  dos::DosCall(0x21, r);
  EXPECT_EQ(r.ax, 3);
  r.ax = 0x1900;
  dos::DosCall(0x21, r);
  EXPECT_EQ(r.ax & 0xFF, dos::GetCurrentDisk());
  r.ax = 0x0E00;
  r.dx = 2;
  dos::DosCall(0x21, r);
  EXPECT_EQ(r.ax & 0xFF, dos::DriveCount());
  // This function is answered with the carry flag set and error 1.
  r.ax = 0x5700;
  dos::DosCall(0x21, r);
  EXPECT_EQ(r.carry, 1);
  EXPECT_EQ(r.ax, 1);
}

TEST(DosTime, LocalTimeTwoSecondsAndClamped) {
  // The conversion uses local time, so the zone is pinned to make the expected values hold on any
  // machine.
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    time_t t;
    // The date packs year - 1980, month and day; the time packs hour, minute and seconds halved,
    // so 22:13:20 stores 10 for the seconds. Seven bits of year end at 2107, and later times
    // become the last moment of that year, 23:59:58.
    uint16_t date, time;
  } cases[] = {
      {0, (0 << 9) | (1 << 5) | 1, 0},  // before 1980
      {315532800 + 86400 + 3661 + 1, (0 << 9) | (1 << 5) | 2,
       (1 << 11) | (1 << 5) | 1},                                             // 1980-01-02 01:01:02
      {1700000000, (43 << 9) | (11 << 5) | 14, (22 << 11) | (13 << 5) | 10},  // 2023-11-14 22:13:20
      {4354819200 + 86400 * 366, (127 << 9) | (12 << 5) | 31,
       (23 << 11) | (59 << 5) | 29},  // after 2107
  };
  for (const Case& c : cases) {
    dos::DosDateTime d = dos::ToDosDateTime(c.t);
    EXPECT_EQ(d.date, c.date) << c.t;
    EXPECT_EQ(d.time, c.time) << c.t;
  }
}

}  // namespace
