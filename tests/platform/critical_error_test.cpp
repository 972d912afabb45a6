// The host-error table, raised through the fault-injection seam on real files.
#include "platform/critical_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "fs_fixture.h"
#include "platform/attributes.h"
#include "platform/directories.h"
#include "platform/file_layer.h"

namespace {

using fw_test::ScratchDrive;

// Marks both a case that expects no critical error and a run in which none was thrown.
constexpr int kNone = -1;

struct Outcome {
  int critical = kNone;  // the CriticalError code, or kNone
  int result = 0;        // what the call returned when nothing was thrown
};

// Turns a thrown CriticalError into a value, so one failing call does not end a table loop before
// its faults are cleared. After a throw, result keeps its 0, so it means something only while
// critical is kNone. Exceptions of other types pass through.
Outcome RunOp(const std::function<int()>& op) {
  Outcome o;
  try {
    o.result = op();
  } catch (const dos::CriticalError& e) {
    o.critical = e.code;
  }
  return o;
}

class HostErrors : public ScratchDrive {
 protected:
  // The base set-up has to come first, because Touch writes into the scratch drive. Together the
  // files make nine entries, the number the directory count below relies on, and enough for a
  // fault at the fifth stat to fall in mid-read.
  void SetUp() override {
    ScratchDrive::SetUp();
    Touch("data.txt", "0123456789");
    for (int i = 0; i < 8; ++i) Touch("f" + std::to_string(i) + ".txt");
  }
  static int ReadOne() {
    int h = dos::FileOpen("D:\\DATA.TXT", dos::kOpenRead);
    char buf[4];
    int n = dos::FileRead(h, buf, 4);
    dos::FileClose(h);
    return n;
  }
  // The count is taken before the close, so a close that fails can still raise its own error. For
  // a plain failure such as ENOSPC the caller looks at LastError() after the close, which
  // therefore has to leave the code of the failed write in place.
  static int WriteOne() {
    int h = dos::FileOpen("D:\\DATA.TXT", dos::kOpenReadWrite);
    int n = dos::FileWrite(h, "abcd", 4);
    dos::FileClose(h);
    return n;
  }
  // Reads the whole directory as the directory read does.
  static int ReadDirectory() {
    // Counts the entries found. The loop stops at the first nonzero result whatever its reason, so
    // a disk fault shows only because it is thrown.
    dos::FindState fs;
    int n = 0;
    for (int r = dos::FindFirst("D:\\*.*", dos::kAttrEvery, fs); r == 0; r = dos::FindNext(fs)) ++n;
    return n;
  }
};

TEST_F(HostErrors, EveryErrnoOfTheTable) {
  // A fault reads call:count:errno. "stat:5:EIO" lets four stats through and fails the fifth, and
  // a "+" after the count, as in "create:1+:EEXIST", fails that call and those after it.
  struct Case {
    const char* fault;
    std::function<int()> op;
    int critical;
    int dos_error;  // LastError() when no critical error is expected
  } cases[] = {
      {"read:1:EROFS", ReadOne, dos::kWriteProtect, 0},
      {"read:1:ENOMEDIUM", ReadOne, dos::kNotReady, 0},
      {"read:1:EMEDIUMTYPE", ReadOne, dos::kUnknownMedia, 0},
      {"read:1:EBADMSG", ReadOne, dos::kDataError, 0},
      {"read:1:EUCLEAN", ReadOne, dos::kDataError, 0},
      {"read:1:EIO", ReadOne, dos::kReadFault, 0},
      {"write:1:EIO", WriteOne, dos::kWriteFault, 0},
      {"close:1:EIO", WriteOne, dos::kWriteFault, 0},
      {"read:1:ESTALE", ReadOne, dos::kGeneralFailure, 0},
      {"read:1:ENOTCONN", ReadOne, dos::kGeneralFailure, 0},
      {"read:1:ETIMEDOUT", ReadOne, dos::kGeneralFailure, 0},
      {"read:1:ENOLINK", ReadOne, dos::kGeneralFailure, 0},
      {"open:1:ENOENT", [] { return dos::FileOpen("D:\\DATA.TXT", dos::kOpenRead); }, kNone, 2},
      {"open:1:ENOTDIR", [] { return dos::FileOpen("D:\\DATA.TXT", dos::kOpenRead); }, kNone, 3},
      {"open:1:EACCES", [] { return dos::FileOpen("D:\\DATA.TXT", dos::kOpenRead); }, kNone, 5},
      {"open:1:EPERM", [] { return dos::FileOpen("D:\\DATA.TXT", dos::kOpenRead); }, kNone, 5},
      {"create:1+:EEXIST", [] { return dos::FileCreate("D:\\NEW.TXT"); }, kNone, 5},
      {"open:1:EMFILE", [] { return dos::FileOpen("D:\\DATA.TXT", dos::kOpenRead); }, kNone, 4},
      {"write:1:ENOSPC", WriteOne, kNone, 39},
      {"write:1:EDQUOT", WriteOne, kNone, 39},
      // In the middle of a directory read: the stats of returned entries are reads.
      {"stat:5:EIO", ReadDirectory, dos::kReadFault, 0},
      {"stat:5:EROFS", ReadDirectory, dos::kWriteProtect, 0},
      {"stat:5:ENOMEDIUM", ReadDirectory, dos::kNotReady, 0},
      {"stat:5:EBADMSG", ReadDirectory, dos::kDataError, 0},
      {"readdir:4:EIO", ReadDirectory, dos::kReadFault, 0},
      {"xattr:3:EIO", ReadDirectory, dos::kReadFault, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(dos::ParseFaults(c.fault)) << c.fault;
    Outcome o = RunOp(c.op);
    // Cleared before the checks, so a fault that was not reached cannot fire in a later case.
    dos::ClearFaults();
    EXPECT_EQ(o.critical, c.critical) << c.fault;
    // The return value and LastError() are compared only here, since a thrown error leaves the
    // result at 0 rather than -1.
    if (c.critical == kNone) {
      EXPECT_EQ(o.result, -1) << c.fault;
      EXPECT_EQ(dos::LastError(), c.dos_error) << c.fault;
    }
  }
  EXPECT_EQ(ReadDirectory(), 9);                     // and all is well again
  // Among the writes that landed is the one in the close:1:EIO case, where only the close fails.
  EXPECT_EQ(Read("data.txt").substr(0, 4), "abcd");  // the writes that got through
}

// The same EIO maps by the kind of call: a write fault for those that change the disk, a read
// fault for chdir and statfs, and a general failure for seek.
TEST_F(HostErrors, EioOnDirectoryAndDiskCalls) {
  MakeDir("sub");
  struct Case {
    const char* fault;
    std::function<void()> op;
    int critical;
  } cases[] = {
      {"mkdir:1:EIO", [] { dos::MakeDirectory("D:\\NEW"); }, dos::kWriteFault},
      {"rmdir:1:EIO", [] { dos::RemoveDirectory("D:\\SUB"); }, dos::kWriteFault},
      {"unlink:1:EIO", [] { dos::FileDelete("D:\\F0.TXT"); }, dos::kWriteFault},
      {"rename:1:EIO", [] { dos::FileRename("D:\\F0.TXT", "D:\\G0.TXT"); }, dos::kWriteFault},
      {"xattr:1:EIO", [] { dos::SetFileAttributes("D:\\F0.TXT", dos::kAttrHidden); },
       dos::kWriteFault},
      {"chdir:1:EIO", [] { dos::ChangeDirectory("D:\\SUB"); }, dos::kReadFault},
      {"statfs:1:EIO", [] { dos::GetDiskFreeSpace(4); }, dos::kReadFault},
      {"seek:1:EIO",
       [] {
         int h = dos::FileOpen("D:\\DATA.TXT", dos::kOpenRead);
         // The seek throws, so the handle is closed by a destructor as the stack unwinds; a plain
         // FileClose after the seek would be skipped.
         struct Closer {
           int h;
           ~Closer() { dos::FileClose(h); }
         } closer{h};
         dos::FileSeek(h, 0, dos::kSeekEnd);
       },
       dos::kGeneralFailure},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(dos::ParseFaults(c.fault)) << c.fault;
    // The returned 0 only satisfies the signature of RunOp; these cases compare nothing but the
    // critical code.
    Outcome o = RunOp([&] {
      c.op();
      return 0;
    });
    dos::ClearFaults();
    EXPECT_EQ(o.critical, c.critical) << c.fault;
  }
  // Nothing was changed by the failed calls.
  EXPECT_EQ(HostEntries().count("new"), 0u);
  EXPECT_TRUE(Exists("sub"));
  EXPECT_TRUE(Exists("f0.txt"));
  EXPECT_FALSE(Exists("g0.txt"));
}

TEST(FaultSpecs, SyntaxAndCounting) {
  // An empty text is valid and an errno may be given as a number.
  for (const char* good :
       {"", "read:3:EIO", "read:3:EIO,write:1:ENOSPC", "stat:2+:5", "statfs:1:ENOTCONN"})
    EXPECT_TRUE(dos::ParseFaults(good)) << good;
  // Counts start at 1, so 0 is refused, as is an empty item after a trailing comma.
  for (const char* bad :
       {"read", "read:3", "read:0:EIO", "reed:1:EIO", "read:x:EIO", "read:1:EWHAT", "read:1:EIO,"})
    EXPECT_FALSE(dos::ParseFaults(bad)) << bad;
  // Two faults on one call share its counter: of six reads the second gets EIO, the fourth and
  // later ones ENOSPC, and the first and third get 0.
  ASSERT_TRUE(dos::ParseFaults("read:2:EIO,read:4+:ENOSPC"));
  int got[6];
  for (int& g : got) g = dos::InjectedFault(dos::HostCall::kRead);
  EXPECT_EQ(std::vector<int>(got, got + 6), (std::vector<int>{0, EIO, 0, ENOSPC, ENOSPC, ENOSPC}));
  // Each kind of call has its own counter, so the six reads above leave writes alone.
  EXPECT_EQ(dos::InjectedFault(dos::HostCall::kWrite), 0);
  dos::ClearFaults();
  dos::SetFault(dos::HostCall::kWrite, 1, EIO);
  EXPECT_EQ(dos::InjectedFault(dos::HostCall::kWrite), EIO);
  EXPECT_EQ(dos::InjectedFault(dos::HostCall::kWrite), 0);
  dos::ClearFaults();
}

}  // namespace
