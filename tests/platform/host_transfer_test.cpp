#include "platform/host_transfer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fs_fixture.h"
#include "platform/fault_injection.h"
#include "platform/file_layer.h"

namespace {

using fw_test::ScratchDrive;

// The host halves answer alike, reads and writes, one piece or gathered: not
// negative for a success, minus the host's error number for a failure. The
// program's halves turn each answer into FileRead's or FileWrite's.
class HostTransfer : public ScratchDrive {
 protected:
  struct Case {
    const char* what;
    int err;        // the host error of the first call (0: none)
    int expected;   // the host half's result
    int dos_error;  // the DOS error of the program's half (0: it succeeds)
  };
  void SetUp() override {
    ScratchDrive::SetUp();
    Touch("in.txt", "abcdef");
  }
};

TEST_F(HostTransfer, AReadIsItsBytesOrMinusTheHostError) {
  const Case cases[] = {
      {"a read", 0, 6, 0},
      {"a refused read", EACCES, -EACCES, dos::kErrAccessDenied},
      {"a missing file", ENOENT, -ENOENT, dos::kErrFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dos::ClearFaults();
    if (c.err != 0) dos::SetFault(dos::HostCall::kRead, 1, c.err);
    char buf[16];
    const int fd = ::open(Host("in.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const int64_t r = dos::ReadFromHost(fd, buf, sizeof buf);
    ::close(fd);
    EXPECT_EQ(r, c.expected);
    EXPECT_EQ(dos::ReadOutcome(r), c.dos_error == 0 ? c.expected : -1);
    if (c.dos_error != 0) {
      EXPECT_EQ(dos::LastError(), c.dos_error);
    }
  }
}

TEST_F(HostTransfer, AWriteIsZeroOrMinusTheHostError) {
  const Case cases[] = {
      {"a write", 0, 0, 0},
      {"a refused write", EACCES, -EACCES, dos::kErrAccessDenied},
      {"a full disk", ENOSPC, -ENOSPC, dos::kErrDiskFull},
      {"a full quota", EDQUOT, -EDQUOT, dos::kErrDiskFull},
  };
  for (const Case& c : cases) {
    for (const bool gather : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (gather ? ", gathered" : ", one piece"));
      dos::ClearFaults();
      if (c.err != 0) dos::SetFault(dos::HostCall::kWrite, 1, c.err);
      char buf[] = "0123456789";
      struct iovec pieces[2] = {{buf, 4}, {buf + 4, 6}};
      const int fd = ::open(Host("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      const int r = gather ? dos::GatherToHost(fd, pieces, 2) : dos::WriteToHost(fd, buf, 10);
      ::close(fd);
      EXPECT_EQ(r, c.expected);
      EXPECT_EQ(dos::WriteOutcome(r, 10), c.dos_error == 0 ? 10 : -1);
      if (c.dos_error != 0) {
        EXPECT_EQ(dos::LastError(), c.dos_error);
      }
      EXPECT_EQ(Read("out.txt"), c.dos_error == 0 ? "0123456789" : "");
    }
  }
}

}  // namespace
