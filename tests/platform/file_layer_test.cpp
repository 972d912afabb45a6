#include "platform/file_layer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "fs_fixture.h"
#include "harness/mount_namespace.h"
#include "platform/attributes.h"
#include "platform/critical_error.h"
#include "platform/host_calls.h"
#include "platform/name_view.h"
#include "platform/printer.h"

namespace {

using fw_test::CheckInPrivateMounts;
using fw_test::DidNotHold;
using fw_test::MountedCheck;
using fw_test::ScratchDrive;

class FileLayer : public ScratchDrive {
 protected:
  void TearDown() override {
    dos::SetNewNamesUpperCase(false);
    dos::SetPrinterTarget(std::nullopt);
    ScratchDrive::TearDown();
  }
  int WriteAll(int h, const std::string& s) {
    return dos::FileWrite(h, s.data(), static_cast<unsigned>(s.size()));
  }
};

int CriticalCodeOf(const std::function<void()>& op) {
  try {
    op();
  } catch (const dos::CriticalError& e) {
    return e.code;
  }
  return -1;
}

TEST_F(FileLayer, CreateWriteReadSeekAndHandles) {
  int h = dos::FileCreate("D:\\REPORT.TQT");
  ASSERT_GE(h, 5);
  EXPECT_TRUE(dos::IsOpen(h));
  EXPECT_EQ(WriteAll(h, "hello world"), 11);
  EXPECT_EQ(dos::FileSeek(h, 6, dos::kSeekSet), 6);
  char buf[16] = {};
  EXPECT_EQ(dos::FileRead(h, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(dos::FileRead(h, buf, sizeof buf), 0);
  EXPECT_EQ(dos::FileSeek(h, 0, dos::kSeekEnd), 11);
  int h2 = dos::FileOpen("d:report.tqt", dos::kOpenRead);
  EXPECT_GE(h2, 5);
  EXPECT_NE(h2, h);
  EXPECT_EQ(dos::FileClose(h), 0);
  EXPECT_EQ(dos::FileClose(h2), 0);
  EXPECT_EQ(dos::FileClose(h2), -1);
  EXPECT_EQ(dos::LastError(), dos::kErrInvalidHandle);
  EXPECT_FALSE(dos::IsOpen(h2));
  EXPECT_EQ(Read("report.tqt"), "hello world");  // new names are lower case on the host
  EXPECT_EQ(HostEntries(), (std::set<std::string>{"report.tqt"}));
  // The standard handles: closing them does nothing.
  for (int std_handle = 0; std_handle < 5; ++std_handle) EXPECT_EQ(dos::FileClose(std_handle), 0);
  // Create truncates an existing file; a too-long name is cut to 8.3.
  h = dos::FileCreate("D:\\REPORT.TQT");
  ASSERT_GE(h, 5);
  dos::FileClose(h);
  EXPECT_EQ(Read("report.tqt"), "");
  h = dos::FileCreate("D:\\LONGFILENAME.TEXT");
  ASSERT_GE(h, 5);
  dos::FileClose(h);
  EXPECT_TRUE(Exists("longfile.tex"));
}

TEST_F(FileLayer, UpperCaseNamesWhenAsked) {
  dos::SetNewNamesUpperCase(true);
  int h = dos::FileCreate("D:\\Report.Tqt");
  ASSERT_GE(h, 5);
  dos::FileClose(h);
  ASSERT_EQ(dos::MakeDirectory("D:\\newdir"), 0);
  EXPECT_EQ(HostEntries(), (std::set<std::string>{"REPORT.TQT", "NEWDIR"}));
}

TEST_F(FileLayer, FailuresGiveMinusOneAndTheDosError) {
  Touch("locked.txt", "keep");
  ::chmod(Host("locked.txt").c_str(), 0444);
  MakeDir("dir");
  ASSERT_EQ(::mkfifo(Host("fifo").c_str(), 0644), 0);
  struct Case {
    const char* what;
    std::function<int()> op;
    int error;
  } cases[] = {
      {"open missing", [] { return dos::FileOpen("D:\\NONE.TXT", dos::kOpenRead); }, 2},
      {"open in missing dir", [] { return dos::FileOpen("D:\\NODIR\\X.TXT", dos::kOpenRead); }, 3},
      {"open a directory", [] { return dos::FileOpen("D:\\DIR", dos::kOpenRead); }, 5},
      {"open read-only for writing",
       [] { return dos::FileOpen("D:\\LOCKED.TXT", dos::kOpenReadWrite); }, 5},
      {"create over read-only", [] { return dos::FileCreate("D:\\LOCKED.TXT"); }, 5},
      {"create a directory's name", [] { return dos::FileCreate("D:\\DIR"); }, 5},
      {"create in missing dir", [] { return dos::FileCreate("D:\\NODIR\\X.TXT"); }, 3},
      {"create with a refused character", [] { return dos::FileCreate("D:\\A+B.TXT"); }, 3},
      {"create on an unmapped drive", [] { return dos::FileCreate("Q:\\X.TXT"); }, 3},
      {"create AUX", [] { return dos::FileCreate("D:\\AUX"); }, 5},
      {"delete read-only", [] { return dos::FileDelete("D:\\LOCKED.TXT"); }, 5},
      {"delete missing", [] { return dos::FileDelete("D:\\NONE.TXT"); }, 2},
      {"delete a directory", [] { return dos::FileDelete("D:\\DIR"); }, 5},
      {"rename onto existing", [] { return dos::FileRename("D:\\LOCKED.TXT", "D:\\DIR"); }, 5},
      {"rename across drives", [] { return dos::FileRename("D:\\LOCKED.TXT", "C:\\TMP\\X"); }, 17},
      {"rename missing", [] { return dos::FileRename("D:\\NONE.TXT", "D:\\X"); }, 2},
      {"open a FIFO (it would block)", [] { return dos::FileOpen("D:\\FIFO", dos::kOpenRead); }, 5},
      {"create over a FIFO", [] { return dos::FileCreate("D:\\FIFO"); }, 5},
      {"read a bad handle",
       [] {
         char c;
         return dos::FileRead(99, &c, 1);
       },
       6},
      {"write a bad handle", [] { return dos::FileWrite(99, "x", 1); }, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.op(), -1) << c.what;
    EXPECT_EQ(dos::LastError(), c.error) << c.what;
  }
  // Nothing was touched.
  EXPECT_EQ(HostEntries(), (std::set<std::string>{"locked.txt", "dir", "fifo"}));
  EXPECT_EQ(Read("locked.txt"), "keep");
}

// Late write failures (network and quota file systems) arrive at close.
TEST_F(FileLayer, AFailedCloseOfAWrittenFileIsAFailedWrite) {
  Touch("old.txt", "old");
  struct Case {
    const char* what;
    std::function<int()> open;
    bool write;
    int result;  // of the close
  } cases[] = {
      {"created", [] { return dos::FileCreate("D:\\NEW.TXT"); }, false, -1},
      {"created and written", [] { return dos::FileCreate("D:\\NEW.TXT"); }, true, -1},
      {"opened and written", [] { return dos::FileOpen("D:\\OLD.TXT", dos::kOpenWrite); }, true,
       -1},
      {"opened for writing, not written",
       [] { return dos::FileOpen("D:\\OLD.TXT", dos::kOpenWrite); }, false, 0},
      {"only read", [] { return dos::FileOpen("D:\\OLD.TXT", dos::kOpenRead); }, false, 0},
  };
  for (const char* fault : {"close:1:ENOSPC", "close:1:EDQUOT"}) {
    for (const Case& c : cases) {
      const int h = c.open();
      ASSERT_GE(h, 5) << c.what;
      if (c.write) {
        ASSERT_EQ(WriteAll(h, "abc"), 3) << c.what;
      }
      ASSERT_TRUE(dos::ParseFaults(fault));
      EXPECT_EQ(dos::FileClose(h), c.result) << c.what << " " << fault;
      if (c.result == -1) {
        EXPECT_EQ(dos::LastError(), dos::kErrDiskFull) << c.what;
      }
      EXPECT_FALSE(dos::IsOpen(h)) << c.what;  // the handle is free either way
      dos::ClearFaults();
    }
  }
  EXPECT_EQ(CriticalCodeOf([] {
              const int h = dos::FileCreate("D:\\NEW.TXT");
              dos::ParseFaults("close:1:EIO");
              dos::FileClose(h);
            }),
            dos::kWriteFault);
  dos::ClearFaults();
}

TEST_F(FileLayer, CreateFollowsALinkOnlyWhenAsked) {
  MakeDir("far");
  Touch("far/target.txt", "far away");
  ASSERT_EQ(::symlink("far/target.txt", Host("link.txt").c_str()), 0);
  // Names the user typed: as the host does, the file the link points to.
  int h = dos::FileCreate("D:\\LINK.TXT");
  ASSERT_GE(h, 5);
  ASSERT_EQ(WriteAll(h, "typed"), 5);
  ASSERT_EQ(dos::FileClose(h), 0);
  EXPECT_EQ(Read("far/target.txt"), "typed");
  struct stat st;
  ASSERT_EQ(::lstat(Host("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  // Names from outside input: the link is replaced, its target untouched.
  h = dos::FileCreate("D:\\LINK.TXT", dos::CreateLinks::kReplace);
  ASSERT_GE(h, 5);
  ASSERT_EQ(WriteAll(h, "stored"), 6);
  ASSERT_EQ(dos::FileClose(h), 0);
  EXPECT_EQ(Read("far/target.txt"), "typed");
  ASSERT_EQ(::lstat(Host("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(Read("link.txt"), "stored");
  // ... and the replaced entry goes on under its DOS name.
  EXPECT_EQ(List("D:\\*.*", 0), (std::vector<std::string>{"LINK.TXT"}));

  // A plain existing file is truncated either way; a read-only one refused.
  h = dos::FileCreate("D:\\LINK.TXT", dos::CreateLinks::kReplace);
  ASSERT_GE(h, 5);
  ASSERT_EQ(dos::FileClose(h), 0);
  EXPECT_EQ(Read("link.txt"), "");
  Touch("locked.txt", "keep");
  ::chmod(Host("locked.txt").c_str(), 0444);
  EXPECT_EQ(dos::FileCreate("D:\\LOCKED.TXT", dos::CreateLinks::kReplace), -1);
  EXPECT_EQ(dos::LastError(), dos::kErrAccessDenied);
  EXPECT_EQ(Read("locked.txt"), "keep");

  // The new file takes the link's place only when it is whole: a failing
  // rename at the close leaves the link as it was; and where no temporary can
  // be made beside it, a failing removal of the link does too.
  ASSERT_EQ(::symlink("far/target.txt", Host("again.txt").c_str()), 0);
  for (const char* faults : {"rename:1:EACCES", "create:1:EACCES,unlink:1:EACCES"}) {
    SCOPED_TRACE(faults);
    ASSERT_TRUE(dos::ParseFaults(faults));
    h = dos::FileCreate("D:\\AGAIN.TXT", dos::CreateLinks::kReplace);
    if (h >= 5) {
      EXPECT_EQ(WriteAll(h, "stored"), 6);
      EXPECT_EQ(dos::FileClose(h), -1);
    } else {
      EXPECT_EQ(h, -1);
    }
    dos::ClearFaults();
    EXPECT_EQ(dos::LastError(), dos::kErrAccessDenied);
    ASSERT_EQ(::lstat(Host("again.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Read("far/target.txt"), "typed");
  }
}

// The temporaries of replacements: host entries of the scratch directory that
// start with ".fileward-".
std::vector<std::string> Temporaries(const std::set<std::string>& entries) {
  std::vector<std::string> t;
  for (const std::string& e : entries)
    if (e.rfind(".fileward-", 0) == 0) t.push_back(e);
  return t;
}

TEST_F(FileLayer, AnExistingFileIsReplacedWholeOnlyAtTheClose) {
  Touch("report.txt", "old contents");
  ::chmod(Host("report.txt").c_str(), 0751);
  struct stat before, after;
  ASSERT_EQ(::stat(Host("report.txt").c_str(), &before), 0);
  int h = dos::FileCreate("D:\\REPORT.TXT");
  ASSERT_GE(h, 5);
  EXPECT_TRUE(dos::FileReplaces(h));
  ASSERT_EQ(WriteAll(h, "new"), 3);
  // Until the close the old file is as it was; the new contents wait beside it.
  EXPECT_EQ(Read("report.txt"), "old contents");
  const std::vector<std::string> temps = Temporaries(HostEntries());
  ASSERT_EQ(temps.size(), 1u);
  EXPECT_EQ(Read(temps[0]), "new");
  ASSERT_EQ(dos::FileClose(h), 0);
  EXPECT_EQ(Read("report.txt"), "new");
  EXPECT_TRUE(Temporaries(HostEntries()).empty());
  ASSERT_EQ(::stat(Host("report.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0751u) << "the old file's permissions";
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(List("D:\\*.*", 0), (std::vector<std::string>{"REPORT.TXT"}));

  // Abandoned, or failing at the close: the old file stays, nothing is left.
  for (const char* faults : {"", "close:1:EDQUOT", "rename:1:EIO"}) {
    SCOPED_TRACE(faults);
    ASSERT_TRUE(dos::ParseFaults(faults));
    h = dos::FileCreate("D:\\REPORT.TXT");
    ASSERT_GE(h, 5);
    ASSERT_EQ(WriteAll(h, "partial"), 7);
    if (*faults == '\0') {
      EXPECT_EQ(dos::FileAbandon(h), 0);
    } else if (std::string(faults).find("EIO") != std::string::npos) {
      EXPECT_EQ(CriticalCodeOf([&] { dos::FileClose(h); }), 10);  // a write fault
    } else {
      EXPECT_EQ(dos::FileClose(h), -1);
      EXPECT_EQ(dos::LastError(), dos::kErrDiskFull);
    }
    dos::ClearFaults();
    EXPECT_EQ(Read("report.txt"), "new");
    EXPECT_TRUE(Temporaries(HostEntries()).empty());
  }

  // A file with another hard link is written in place: both names see it.
  ASSERT_EQ(::link(Host("report.txt").c_str(), Host("second.txt").c_str()), 0);
  h = dos::FileCreate("D:\\REPORT.TXT");
  ASSERT_GE(h, 5);
  EXPECT_FALSE(dos::FileReplaces(h));
  EXPECT_EQ(Read("second.txt"), "");
  ASSERT_EQ(WriteAll(h, "both"), 4);
  ASSERT_EQ(dos::FileClose(h), 0);
  EXPECT_EQ(Read("second.txt"), "both");
  // A directory that takes no new entry: in place as well.
  Touch("single.txt", "single");
  ASSERT_TRUE(dos::ParseFaults("create:1:ENOSPC"));
  h = dos::FileCreate("D:\\SINGLE.TXT");
  dos::ClearFaults();
  ASSERT_GE(h, 5);
  EXPECT_FALSE(dos::FileReplaces(h));
  EXPECT_EQ(Read("single.txt"), "");
  ASSERT_EQ(dos::FileClose(h), 0);
}

TEST_F(FileLayer, ACopyIsNeverItsSourceAndKeepsItsHostName) {
  MakeDir("out");
  Touch("stdc-predef.h", "source bytes");
  Touch("plain.txt", "plain");
  const int src = dos::FileOpen("D:\\STDC-P~1.H", dos::kOpenRead);
  ASSERT_GE(src, 5);
  // The source under another name: a hard link, a symbolic link.
  ASSERT_EQ(::link(Host("stdc-predef.h").c_str(), Host("out/hard.h").c_str()), 0);
  ASSERT_EQ(::symlink("../stdc-predef.h", Host("out/soft.h").c_str()), 0);
  for (const char* name : {"D:\\OUT\\HARD.H", "D:\\OUT\\SOFT.H", "D:\\STDC-P~1.H"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dos::FileCreateCopyOf(name, src), -1);
    EXPECT_EQ(dos::LastError(), dos::kErrSharingViolation);
    EXPECT_EQ(Read("stdc-predef.h"), "source bytes");
  }
  // Under the source's own DOS name the copy keeps the host name; under another
  // name, and when the host name is taken, the DOS name makes it.
  for (const char* name : {"D:\\OUT\\STDC-P~1.H", "D:\\OUT\\OTHER.H"}) {
    const int h = dos::FileCreateCopyOf(name, src);
    ASSERT_GE(h, 5) << name;
    ASSERT_EQ(dos::FileClose(h), 0);
  }
  EXPECT_EQ(HostEntries("out"),
            (std::set<std::string>{"hard.h", "other.h", "soft.h", "stdc-predef.h"}));
  MakeDir("out2");
  Touch("out2/stdc-predef.h", "another file");
  const int h = dos::FileCreateCopyOf("D:\\OUT2\\STDC-P~2.H", src);
  ASSERT_GE(h, 5);
  ASSERT_EQ(dos::FileClose(h), 0);
  EXPECT_EQ(HostEntries("out2"), (std::set<std::string>{"stdc-p~2.h", "stdc-predef.h"}));
  EXPECT_EQ(Read("out2/stdc-predef.h"), "another file");
  ASSERT_EQ(dos::FileClose(src), 0);
}

TEST_F(FileLayer, RenameAndDeleteFollowTheDosNames) {
  Touch("my long name.txt", "data");
  ASSERT_EQ(dos::FileRename("D:\\MYLONG~1.TXT", "D:\\SHORT.TXT"), 0);
  EXPECT_EQ(Read("short.txt"), "data");
  EXPECT_FALSE(Exists("my long name.txt"));
  // The old alias names nothing now.
  EXPECT_EQ(dos::FileOpen("D:\\MYLONG~1.TXT", dos::kOpenRead), -1);
  EXPECT_EQ(dos::LastError(), dos::kErrFileNotFound);
  MakeDir("sub");
  ASSERT_EQ(dos::FileRename("D:\\SHORT.TXT", "D:\\SUB\\MOVED.TXT"), 0);
  EXPECT_EQ(Read("sub/moved.txt"), "data");
  ASSERT_EQ(dos::FileDelete("D:\\SUB\\MOVED.TXT"), 0);
  EXPECT_FALSE(Exists("sub/moved.txt"));
}

TEST_F(FileLayer, CreatingANameWhoseLowerCaseHostNameIsTakenLeavesThatFileAlone) {
  Touch("README.TXT", "upper");
  Touch("readme.txt", "lower");  // shows as README~1.TXT
  ASSERT_EQ(List("D:\\README*.*"), (std::vector<std::string>{"README.TXT", "README~1.TXT"}));
  ASSERT_EQ(dos::FileDelete("D:\\README.TXT"), 0);
  int h = dos::FileCreate("D:\\README.TXT");
  ASSERT_GE(h, 5);
  EXPECT_EQ(WriteAll(h, "new"), 3);
  dos::FileClose(h);
  EXPECT_EQ(Read("readme.txt"), "lower");
  EXPECT_EQ(Read("README.TXT"), "new");
}

TEST_F(FileLayer, ARecreatedHostNameKeepsTheNameItWasCreatedUnder) {
  Touch("README.TXT");
  Touch("readme.txt");  // README~1.TXT
  ASSERT_EQ(List("D:\\README*.*").size(), 2u);
  ASSERT_EQ(dos::FileDelete("D:\\README~1.TXT"), 0);
  ASSERT_EQ(dos::FileDelete("D:\\README.TXT"), 0);
  int h = dos::FileCreate("D:\\README.TXT");  // host readme.txt again
  ASSERT_GE(h, 5);
  dos::FileClose(h);
  usleep(60000);
  Touch("other.txt");  // a change behind our back: the directory is read again
  EXPECT_EQ(List("D:\\*.*"), (std::vector<std::string>{"OTHER.TXT", "README.TXT"}));
  std::string host;
  EXPECT_EQ(dos::DosToHostPath("D:\\README.TXT", host), 0);
  EXPECT_EQ(host, Host("readme.txt"));
}

TEST_F(FileLayer, DevicesInAnyDirectory) {
  int nul = dos::FileOpen("D:\\ANY\\DIR\\NUL", dos::kOpenReadWrite);
  ASSERT_GE(nul, 5);
  EXPECT_EQ(dos::FileWrite(nul, "abc", 3), 3);
  char c;
  EXPECT_EQ(dos::FileRead(nul, &c, 1), 0);
  EXPECT_EQ(dos::FileClose(nul), 0);
  nul = dos::FileCreate("nul.txt:");
  ASSERT_GE(nul, 5);
  dos::FileClose(nul);
  EXPECT_TRUE(HostEntries().empty());

  dos::SetPrinterTarget(Host("printer.out"));
  for (int i = 0; i < 2; ++i) {
    int prn = dos::FileOpen("PRN:", dos::kOpenWrite);
    ASSERT_GE(prn, 5);
    EXPECT_EQ(dos::FileWrite(prn, "line\r\n", 6), 6);
    EXPECT_EQ(dos::FileClose(prn), 0);
  }
  EXPECT_EQ(Read("printer.out"), "line\r\nline\r\n");  // appended to

  dos::SetPrinterTarget("|cat > " + Host("piped.out"));
  int prn = dos::FileOpen("prn", dos::kOpenWrite);
  ASSERT_GE(prn, 5);
  EXPECT_EQ(dos::FileWrite(prn, "to the pipe", 11), 11);
  EXPECT_EQ(dos::FileClose(prn), 0);
  EXPECT_EQ(Read("piped.out"), "to the pipe");

  // A print command that stops reading and fails: the write fails and so does
  // the close; neither is a critical error.
  dos::SetPrinterTarget("|exit 3");
  prn = dos::FileOpen("PRN", dos::kOpenWrite);
  ASSERT_GE(prn, 5);
  std::string big(1 << 20, 'x');
  EXPECT_EQ(dos::FileWrite(prn, big.data(), static_cast<unsigned>(big.size())), -1);
  EXPECT_EQ(dos::FileClose(prn), -1);

  // A command that reads everything and then fails: only the close says so.
  dos::SetPrinterTarget("|cat >/dev/null; exit 1");
  prn = dos::FileOpen("PRN", dos::kOpenWrite);
  ASSERT_GE(prn, 5);
  EXPECT_EQ(dos::FileWrite(prn, "page", 4), 4);
  EXPECT_EQ(dos::FileClose(prn), -1);

  // Opening and closing without a write starts no command (no empty job).
  dos::SetPrinterTarget("|echo started > " + Host("started.out"));
  prn = dos::FileOpen("PRN", dos::kOpenWrite);
  ASSERT_GE(prn, 5);
  EXPECT_EQ(dos::FileClose(prn), 0);
  EXPECT_FALSE(std::filesystem::exists(Host("started.out")));
}

// The close of PRN waits for a print command a bounded time, with or without a
// descriptor of the child to poll: one that ends is waited for, one that never
// ends is a failed close when the time is up, and is reaped once it has ended.
TEST_F(FileLayer, PrinterCloseWaitsABoundedTimeForThePrintCommand) {
  ::setenv("FILEWARD_PRINT_WAIT_MS", "150", 1);
  for (const bool handles : {true, false}) {
    SCOPED_TRACE(handles ? "polling the child's descriptor" : "looking again at intervals");
    dos::host::SetChildHandlesUnsupportedForTest(!handles);
    dos::SetPrinterTarget("|sleep 0.05; cat > " + Host("slow.out"));
    int prn = dos::FileOpen("PRN", dos::kOpenWrite);
    ASSERT_GE(prn, 5);
    EXPECT_EQ(dos::FileWrite(prn, "page", 4), 4);
    EXPECT_EQ(dos::FileClose(prn), 0);
    EXPECT_EQ(Read("slow.out"), "page");

    dos::SetPrinterTarget("|echo $$ > " + Host("lp.pid") + "; exec sleep 1000");
    prn = dos::FileOpen("PRN", dos::kOpenWrite);
    ASSERT_GE(prn, 5);
    EXPECT_EQ(dos::FileWrite(prn, "page", 4), 4);
    EXPECT_EQ(dos::FileClose(prn), -1);
    const int pid = std::stoi(Read("lp.pid"));
    ASSERT_EQ(::kill(pid, 0), 0) << "left running";
    ::kill(pid, SIGKILL);
    // Ended, and waited for by nobody yet; the next open reaps it, so it is no
    // child any more.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    prn = dos::FileOpen("PRN", dos::kOpenWrite);
    ASSERT_GE(prn, 5);
    EXPECT_EQ(dos::FileClose(prn), 0);
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
  }
  dos::host::SetChildHandlesUnsupportedForTest(false);
  ::unsetenv("FILEWARD_PRINT_WAIT_MS");
}

TEST_F(FileLayer, PrinterWriteErrorsMapToDeviceCodes) {
  dos::SetPrinterTarget(Host("printer.out"));
  struct Case {
    const char* fault;
    int code;
  } cases[] = {{"write:1:EIO", dos::kNotReady},
               {"write:1:ENXIO", dos::kNotReady},
               {"write:1:ENODEV", dos::kNotReady},
               {"write:1:EBUSY", dos::kNotReady},
               {"write:1:ENOSPC", dos::kOutOfPaper}};
  for (const Case& c : cases) {
    int prn = dos::FileOpen("PRN", dos::kOpenWrite);
    ASSERT_GE(prn, 5);
    ASSERT_TRUE(dos::ParseFaults(c.fault));
    EXPECT_EQ(CriticalCodeOf([&] { dos::FileWrite(prn, "x", 1); }), c.code) << c.fault;
    dos::ClearFaults();
    dos::FileClose(prn);
  }
}

TEST_F(FileLayer, AReadOnlyDriveAnswersEveryChangeWithWriteProtect) {
  Touch("file.txt", "keep");
  MakeDir("dir");
  MapDrives({}, ":ro");
  struct Case {
    const char* what;
    std::function<void()> op;
  } cases[] = {
      {"create", [] { dos::FileCreate("D:\\NEW.TXT"); }},
      {"truncate", [] { dos::FileCreate("D:\\FILE.TXT"); }},
      {"open for writing", [] { dos::FileOpen("D:\\FILE.TXT", dos::kOpenReadWrite); }},
      {"delete", [] { dos::FileDelete("D:\\FILE.TXT"); }},
      {"rename", [] { dos::FileRename("D:\\FILE.TXT", "D:\\OTHER.TXT"); }},
      {"mkdir", [] { dos::MakeDirectory("D:\\NEWDIR"); }},
      {"rmdir", [] { dos::RemoveDirectory("D:\\DIR"); }},
      {"attributes", [] { dos::SetFileAttributes("D:\\FILE.TXT", 0x01); }},
  };
  for (const Case& c : cases) EXPECT_EQ(CriticalCodeOf(c.op), dos::kWriteProtect) << c.what;
  int h = dos::FileOpen("D:\\FILE.TXT", dos::kOpenRead);
  EXPECT_GE(h, 5);  // reading is fine
  dos::FileClose(h);
  EXPECT_EQ(HostEntries(), (std::set<std::string>{"file.txt", "dir"}));
  EXPECT_EQ(Read("file.txt"), "keep");
}

TEST_F(FileLayer, DiskFullIsAShortWriteOnASmallTmpfs) {
  // Needs a private mount namespace: run the check in a child process.
  const MountedCheck check = CheckInPrivateMounts(
      [&] { return mount("tmpfs", root_.c_str(), "tmpfs", 0, "size=64k") == 0; },
      [&] {
        MapDrives({});
        int h = dos::FileCreate("D:\\FILL.DAT");
        if (h < 5) return DidNotHold("FileCreate gave " + std::to_string(h));
        std::string block(4096, 'x');
        int r = 0;
        for (int i = 0; i < 64 && r != -1; ++i) r = dos::FileWrite(h, block.data(), 4096);
        bool short_write = r == -1 && dos::LastError() != 0;
        dos::FileClose(h);
        umount(root_.c_str());
        return short_write || DidNotHold("no short write with an error on the full tmpfs");
      });
  if (check == MountedCheck::kNoMounts) FW_NEEDS_MOUNTS("cannot mount a tmpfs here");
  EXPECT_EQ(check, MountedCheck::kHeld);
}

}  // namespace
