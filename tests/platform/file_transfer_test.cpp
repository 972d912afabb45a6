/*
 * Exercises dos::FileTransfer, which moves bytes from one open handle to another through a
 * caller's buffer and returns a positive count, zero at the end of the source, or -1. Most tests
 * plant a source file on the host side, run the whole loop through CopyAll and then compare the
 * host copy or the DOS error. Faults armed beforehand make the first host read or write fail, so
 * that the two sides can be told apart. The device test calls FileTransfer directly to see each
 * count.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "fs_fixture.h"
#include "platform/critical_error.h"
#include "platform/file_layer.h"

namespace {

using fw_test::ScratchDrive;

class FileTransfer : public ScratchDrive {
 protected:
  // Copies D:\SRC.BIN to D:\DST.BIN with FileTransfer; the last result, and
  // in `write_failed` whether a failure was the write side's.
  int CopyAll(bool& write_failed) {
    const int from = dos::FileOpen("D:\\SRC.BIN", dos::kOpenRead);
    const int to = dos::FileCreate("D:\\DST.BIN");
    // Handles 0 to 4 are the DOS standard handles, so a newly opened file gets 5 or more.
    EXPECT_GE(from, 5);
    EXPECT_GE(to, 5);
    int n;
    while ((n = dos::FileTransfer(from, to, buf_, sizeof buf_)) > 0) {
    }
    // The write side is asked about only after a failure; a copy that ends with zero reports
    // false.
    write_failed = n < 0 && dos::TransferWriteFailed();
    dos::FileClose(to);
    dos::FileClose(from);
    return n;
  }
  unsigned char buf_[20000];
};

TEST_F(FileTransfer, CopiesEveryByteAndEndsWithZero) {
  std::string data;
  // Adding i / 251 keeps the pattern from repeating every 256 bytes: i = 0 gives 0, i = 256 gives
  // 1793, which is 1 as a byte. A block copied to the wrong place therefore shows. The 3,158,073
  // bytes are no multiple of the 20,000-byte buffer.
  for (int i = 0; i < 3 * 1048576 + 12345; ++i) data += static_cast<char>(i * 7 + i / 251);
  Touch("src.bin", data);
  bool write_failed = true;
  EXPECT_EQ(CopyAll(write_failed), 0);
  EXPECT_FALSE(write_failed);
  EXPECT_TRUE(Read("dst.bin") == data);
}

TEST_F(FileTransfer, AnEmptyFileGivesZeroAtOnce) {
  Touch("src.bin", "");
  bool write_failed = true;
  EXPECT_EQ(CopyAll(write_failed), 0);
  EXPECT_EQ(Read("dst.bin"), "");
}

TEST_F(FileTransfer, TellsAFailingReadFromAFailingWrite) {
  Touch("src.bin", std::string(50000, 'x'));
  bool write_failed = true;
  dos::SetFault(dos::HostCall::kRead, 1, EACCES);
  EXPECT_EQ(CopyAll(write_failed), -1);
  EXPECT_FALSE(write_failed);
  EXPECT_EQ(dos::LastError(), dos::kErrAccessDenied);
  // The read fault must go before the second run, or that copy would not be sure to reach its
  // first write.
  dos::ClearFaults();
  dos::SetFault(dos::HostCall::kWrite, 1, ENOSPC);
  EXPECT_EQ(CopyAll(write_failed), -1);
  EXPECT_TRUE(write_failed);
  EXPECT_EQ(dos::LastError(), dos::kErrDiskFull);
}

TEST_F(FileTransfer, ACriticalReadIsRaised) {
  Touch("src.bin", "abc");
  dos::SetFault(dos::HostCall::kRead, 1, EIO);
  bool write_failed = false;
  EXPECT_THROW(CopyAll(write_failed), dos::CriticalError);
}

TEST_F(FileTransfer, DevicesGoThroughTheBuffer) {
  Touch("src.bin", std::string(30000, 'y'));
  const int from = dos::FileOpen("D:\\SRC.BIN", dos::kOpenRead);
  const int to = dos::FileCreate("NUL");
  // The 30,000 bytes arrive as one full buffer, the remaining 10,000, then zero for the end.
  EXPECT_EQ(dos::FileTransfer(from, to, buf_, sizeof buf_), 20000);
  EXPECT_EQ(dos::FileTransfer(from, to, buf_, sizeof buf_), 10000);
  EXPECT_EQ(dos::FileTransfer(from, to, buf_, sizeof buf_), 0);
  dos::FileClose(to);
  dos::FileClose(from);
}

}  // namespace
