// Making new directory entries (create, rename, make directory): what the host
// may refuse, and the names the layer never takes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fs_fixture.h"
#include "harness/mount_namespace.h"
#include "platform/directories.h"
#include "platform/fault_injection.h"
#include "platform/file_layer.h"
#include "platform/host_calls.h"
#include "platform/name_view.h"

namespace {

using fw_test::CheckInPrivateMounts;
using fw_test::DidNotHold;
using fw_test::MountedCheck;
using fw_test::ScratchDrive;

// The tests here flip two settings that are made through free functions and not held in the
// fixture: the fallback for a no-replace rename and the case of new host names. TearDown puts both
// back before the base class cleans up, so a test that stops at a failed ASSERT does not pass its
// setting on to the next one.
class NewEntry : public ScratchDrive {
 protected:
  void TearDown() override {
    dos::host::SetNoReplaceRenameUnsupportedForTest(false);
    dos::SetNewNamesUpperCase(false);
    ScratchDrive::TearDown();
  }
  // Adds a host file behind the name view's back: the directory keeps the time
  // stamp it had when the view read it, so the view does not know the file.
  void TouchUnseen(const std::string& rel, const std::string& content) {
    // The stamp has to be taken before Touch, because adding an entry changes the directory's
    // modification time. A failed ASSERT in here leaves only this helper; the calling test runs
    // on.
    struct stat st;
    ASSERT_EQ(::stat(root_.c_str(), &st), 0);
    Touch(rel, content);
    // UTIME_OMIT leaves the access time alone. The second entry puts the modification time back to
    // the nanosecond, since a comparison of stamps would notice a smaller error.
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, root_.c_str(), times, 0), 0);
  }
};

// Both ways of renaming must give the same results, so the whole sequence runs once for each. The
// last step of a round empties the directory.
TEST_F(NewEntry, TheHostRenameNeverReplacesAnExistingFile) {
  for (bool fallback : {false, true}) {
    SCOPED_TRACE(fallback ? "fallback" : "kernel no-replace rename");
    dos::host::SetNoReplaceRenameUnsupportedForTest(fallback);
    Touch("a", "source");
    Touch("b", "keep");
    MakeDir("d");
    MakeDir("e");
    EXPECT_EQ(dos::host::RenameNoReplace(Host("a"), Host("b")), -1);
    EXPECT_EQ(errno, EEXIST);
    // Directories get a check of their own: a plain POSIX rename silently replaces an empty target
    // directory, so d onto e would succeed if the no-replace rule covered files only.
    EXPECT_EQ(dos::host::RenameNoReplace(Host("d"), Host("e")), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Read("a"), "source");
    EXPECT_EQ(Read("b"), "keep");
    EXPECT_EQ(dos::host::RenameNoReplace(Host("a"), Host("c")), 0);
    EXPECT_EQ(dos::host::RenameNoReplace(Host("d"), Host("f")), 0);
    EXPECT_EQ(HostEntries(), (std::set<std::string>{"b", "c", "e", "f"}));
    EXPECT_EQ(Read("c"), "source");
    // Without this cleanup the second round would find c and f already there, and the two renames
    // that should succeed would fail with EEXIST.
    std::filesystem::remove_all(root_ + "/c");
    std::filesystem::remove_all(root_ + "/b");
    std::filesystem::remove_all(root_ + "/e");
    std::filesystem::remove_all(root_ + "/f");
  }
}

TEST_F(NewEntry, RenameOntoAHostFileTheViewDoesNotShowIsRefused) {
  for (bool fallback : {false, true}) {
    SCOPED_TRACE(fallback ? "fallback" : "kernel no-replace rename");
    dos::host::SetNoReplaceRenameUnsupportedForTest(fallback);
    // Each round uses names of its own, because the files of the first round stay in the directory
    // and the view keeps the names it has bound.
    const std::string a = fallback ? "a2.txt" : "a1.txt";
    const std::string n = fallback ? "new2.txt" : "new1.txt";
    Touch(a, "source");
    // The pause must lie between Touch and List, so that the directory's stamp is clearly older
    // than the reading of it. A listing made right after a change is read again, and the unseen
    // file would then be found.
    usleep(60000);  // the listing below is trusted: it is not read again
    ASSERT_FALSE(List("D:\\*.*").empty());
    TouchUnseen(n, "keep");
    std::string from = "D:\\" + a, to = "D:\\" + n;
    // The DOS names are the host names in upper case, so new1.txt is asked for as D:\NEW1.TXT. The
    // cast is needed because toupper is undefined for negative char values.
    for (char& c : from) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : to) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(dos::FileRename(from, to), -1);
    EXPECT_EQ(dos::LastError(), dos::kErrAccessDenied);
    EXPECT_EQ(Read(a), "source");
    EXPECT_EQ(Read(n), "keep");
    // Dropping the three characters of "D:\" leaves the bare name, NEW1.TXT in the first round.
    EXPECT_FALSE(Exists(to.substr(3)));  // no second host entry under the upper-case name
  }
}

TEST_F(NewEntry, AHostNameKnownUnderAnotherDosNameIsPassedOverNotReplaced) {
  Touch("NEW.TXT", "first");
  Touch("a.txt", "source");
  ASSERT_EQ(List("D:\\*.*"), (std::vector<std::string>{"A.TXT", "NEW.TXT"}));
  // NEW.TXT goes away behind our back and new.txt comes: NEW.TXT stays reserved
  // for the file it named, so new.txt shows as NEW~1.TXT.
  ::unlink(Host("NEW.TXT").c_str());
  Touch("new.txt", "keep");
  usleep(60000);
  ASSERT_EQ(List("D:\\*.*"), (std::vector<std::string>{"A.TXT", "NEW~1.TXT"}));
  // New host names are lower case here, so D:\NEW.TXT would become new.txt. That file already
  // shows as NEW~1.TXT, so the renamed file gets the upper-case host name and both exist side by
  // side.
  ASSERT_EQ(dos::FileRename("D:\\A.TXT", "D:\\NEW.TXT"), 0);
  EXPECT_EQ(Read("new.txt"), "keep");
  EXPECT_EQ(Read("NEW.TXT"), "source");
  EXPECT_EQ(List("D:\\*.*"), (std::vector<std::string>{"NEW.TXT", "NEW~1.TXT"}));
}

TEST_F(NewEntry, ANameAnotherEntryShowsIsTaken) {
  Touch("my long name.txt", "keep");  // MYLONG~1.TXT
  Touch("a.txt", "source");
  // The host has no file called mylong~1.txt and would allow this rename. The refusal has to come
  // from the view, where the alias already stands for another file.
  EXPECT_EQ(dos::FileRename("D:\\A.TXT", "D:\\MYLONG~1.TXT"), -1);
  EXPECT_EQ(dos::LastError(), dos::kErrAccessDenied);
  // MakeDirectory returns the error code itself, while FileRename and FileCreate return -1 and
  // leave the code in LastError.
  EXPECT_EQ(dos::MakeDirectory("D:\\MYLONG~1.TXT"), dos::kErrAccessDenied);
  EXPECT_EQ(HostEntries(), (std::set<std::string>{"a.txt", "my long name.txt"}));
  EXPECT_EQ(Read("my long name.txt"), "keep");
}

TEST_F(NewEntry, NewHostNamesFollowTheNameCase) {
  Touch("a.txt");
  MakeDir("d");
  ASSERT_EQ(dos::FileRename("D:\\A.TXT", "D:\\LOWER.TXT"), 0);
  ASSERT_EQ(dos::MakeDirectory("D:\\SUBDIR"), 0);
  // The setting acts on names made from here on. The directory made as subdir before it keeps its
  // lower-case name, while lower.txt becomes UPPER.TXT because the rename makes a new name.
  dos::SetNewNamesUpperCase(true);
  ASSERT_EQ(dos::FileRename("D:\\LOWER.TXT", "D:\\UPPER.TXT"), 0);
  ASSERT_EQ(dos::FileRename("D:\\D", "D:\\DIR2"), 0);
  ASSERT_EQ(dos::MakeDirectory("D:\\SUB2"), 0);
  EXPECT_EQ(HostEntries(), (std::set<std::string>{"UPPER.TXT", "DIR2", "subdir", "SUB2"}));
}

TEST_F(NewEntry, AMissingDirectoryOnTheWayIsPathNotFound) {
  Touch("a.txt", "source");
  EXPECT_EQ(dos::MakeDirectory("D:\\NODIR\\NEW"), dos::kErrPathNotFound);
  EXPECT_EQ(dos::FileCreate("D:\\NODIR\\NEW.TXT"), -1);
  EXPECT_EQ(dos::LastError(), dos::kErrPathNotFound);
  EXPECT_EQ(dos::FileRename("D:\\A.TXT", "D:\\NODIR\\NEW.TXT"), -1);
  EXPECT_EQ(dos::LastError(), dos::kErrPathNotFound);
  // The host says so too when the directory went away since it was looked up.
  dos::SetFault(dos::HostCall::kMkdir, 1, ENOENT);
  // The parent is the root, which exists, so the path lookup passes and ENOENT comes from the host
  // call itself. It must still be reported as a missing path, not as a missing file.
  EXPECT_EQ(dos::MakeDirectory("D:\\NEW"), dos::kErrPathNotFound);
  dos::SetFault(dos::HostCall::kCreate, 1, ENOENT);
  EXPECT_EQ(dos::FileCreate("D:\\NEW.TXT"), -1);
  EXPECT_EQ(dos::LastError(), dos::kErrPathNotFound);
  EXPECT_EQ(HostEntries(), (std::set<std::string>{"a.txt"}));
}

TEST_F(NewEntry, ARefusedNameOrDotNameIsNotRenamed) {
  Touch("a.txt", "source");
  MakeDir("sub");
  // The expected code depends on what is wrong: 3 for a target with a character such as ? or +, 5
  // for a device name, a dot name on either side or the bare root, and 17 for a target on another
  // drive.
  struct Case {
    const char* from;
    const char* to;
    int error;
  } cases[] = {
      {"D:\\A.TXT", "D:\\A?.TXT", 3},      {"D:\\A.TXT", "D:\\A+B", 3},
      {"D:\\A.TXT", "D:\\CON", 5},         {"D:\\A.TXT", "D:\\SUB\\..", 5},
      {"D:\\SUB\\.", "D:\\OTHER", 5},      {"D:\\SUB\\..", "D:\\OTHER", 5},
      {"D:\\A.TXT", "C:\\TMP\\A.TXT", 17}, {"D:\\A.TXT", "D:\\", 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::FileRename(c.from, c.to), -1) << c.from << " " << c.to;
    EXPECT_EQ(dos::LastError(), c.error) << c.from << " " << c.to;
  }
  // The sources must still be there under their old names, and no refused target may have been
  // made.
  EXPECT_EQ(HostEntries(), (std::set<std::string>{"a.txt", "sub"}));
}

TEST_F(NewEntry, ADiskFullCreateIsAFailedCreateForEveryCaller) {
  Touch("a.txt", "source");
  for (int err : {ENOSPC, EDQUOT}) {
    SCOPED_TRACE(err);
    // Each fault is set just before the call it is meant for, so that create, mkdir and rename are
    // tested one at a time. A quota that is used up (EDQUOT) must look the same as a full disk.
    dos::SetFault(dos::HostCall::kCreate, 1, err);
    EXPECT_EQ(dos::FileCreate("D:\\NEW.TXT"), -1);
    EXPECT_EQ(dos::LastError(), dos::kErrDirectoryFull);
    dos::SetFault(dos::HostCall::kMkdir, 1, err);
    EXPECT_EQ(dos::MakeDirectory("D:\\NEWDIR"), dos::kErrDirectoryFull);
    dos::SetFault(dos::HostCall::kRename, 1, err);
    EXPECT_EQ(dos::FileRename("D:\\A.TXT", "D:\\B.TXT"), -1);
    EXPECT_EQ(dos::LastError(), dos::kErrDirectoryFull);
    dos::ClearFaults();
  }
  EXPECT_EQ(HostEntries(), (std::set<std::string>{"a.txt"}));
  EXPECT_EQ(List("D:\\*.*"), (std::vector<std::string>{"A.TXT"}));  // the old name still names it
}

TEST_F(NewEntry, OnATmpfsWithNoInodesLeftNothingIsMade) {
  Touch("a.txt", "source");
  MakeDir("small");
  // The first function mounts the small file system and the second does the checking, which
  // reports through its return value instead of through EXPECT.
  const MountedCheck check = CheckInPrivateMounts(
      [this] { return ::mount("tmpfs", Host("small").c_str(), "tmpfs", 0, "nr_inodes=4") == 0; },
      [this] {
        // The root of the tmpfs takes one inode; fill the rest.
        for (int i = 0; i < 8; ++i) {
          // With nr_inodes=4 and one taken by the root, f0 to f2 can be made and f3 fails, which
          // ends the loop. The limit of eight only keeps it finite.
          const int fd =
              ::open(Host("small/f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
          if (fd < 0) break;
          ::close(fd);
        }
        // LastError is looked at only once FileCreate has returned -1; a create that succeeds
        // already fails the check.
        if (dos::FileCreate("D:\\SMALL\\NEW.TXT") != -1 ||
            dos::LastError() != dos::kErrDirectoryFull)
          return DidNotHold("FileCreate in the full directory");
        if (dos::MakeDirectory("D:\\SMALL\\NEWDIR") != dos::kErrDirectoryFull)
          return DidNotHold("MakeDirectory in the full directory");
        // Into another host file system: refused as across drives, nothing moved.
        if (dos::FileRename("D:\\A.TXT", "D:\\SMALL\\A.TXT") != -1 || dos::LastError() != 17)
          return DidNotHold("FileRename onto the other file system");
        if (!Exists("a.txt") || Exists("small/a.txt") || Exists("small/new.txt"))
          return DidNotHold("the entries after the refusals");
        ::umount(Host("small").c_str());
        return true;
      });
  // A machine that does not allow the mount is told apart from a check that ran and did not hold.
  if (check == MountedCheck::kNoMounts) FW_NEEDS_MOUNTS("cannot mount a tmpfs here");
  EXPECT_EQ(check, MountedCheck::kHeld);
}

}  // namespace
