#include "fileops/walk_tree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "harness/mount_namespace.h"
#include "harness/transcript.h"
#include "platform/attributes.h"
#include "platform/directories.h"
#include "platform/fault_injection.h"
#include "platform/fs_fixture.h"

namespace {

using fw_test::CheckInPrivateMounts;
using fw_test::MountedCheck;
using fw_test::ScratchDrive;

class DeleteWalk : public ScratchDrive {
 protected:
  void SetUp() override {
    ScratchDrive::SetUp();
    MakeDir("outside");
    Touch("outside/keep.txt", "kept");
    MakeDir("work");
    Touch("work/a.txt", "a");
    Touch("work/.hidden", "h");
    Touch("work/sys.bin", "s");
    ASSERT_EQ(dos::SetFileAttributes("D:\\WORK\\SYS.BIN", dos::kAttrSystem | dos::kAttrHidden), 0);
    Touch("work/ro.txt", "r");
    ASSERT_EQ(dos::SetFileAttributes("D:\\WORK\\RO.TXT", dos::kAttrReadOnly), 0);
    MakeDir("work/sub");
    MakeDir("work/sub/deep");
    Touch("work/sub/deep/x.dat", "x");
    Touch("work/sub/my long name.text", "l");
    ASSERT_EQ(::symlink(Host("outside").c_str(), Host("work/sub/tolink").c_str()), 0);
    ASSERT_EQ(::symlink(Host("outside/keep.txt").c_str(), Host("work/filelink").c_str()), 0);
  }
};

TEST_F(DeleteWalk, EmptiesTheTreeAndLeavesWhatALinkPointsTo) {
  fw::WalkTree("D:\\WORK", fw::WalkMode::kDelete);
  EXPECT_TRUE(HostEntries("work").empty());
  EXPECT_EQ(dos::RemoveDirectory("D:\\WORK"), 0);
  EXPECT_FALSE(Exists("work"));
  EXPECT_EQ(HostEntries("outside"), std::set<std::string>{"keep.txt"});
  EXPECT_EQ(Read("outside/keep.txt"), "kept");
}

TEST_F(DeleteWalk, NeverGoesInThroughALinkItIsGiven) {
  ASSERT_EQ(::symlink(Host("outside").c_str(), Host("work/sub/deep/in").c_str()), 0);
  fw::WalkTree("D:\\WORK\\SUB\\TOLINK", fw::WalkMode::kDelete);
  EXPECT_EQ(HostEntries("outside"), std::set<std::string>{"keep.txt"});
  EXPECT_TRUE(Exists("work/sub/tolink"));
}

// A link to a read-only file outside: the link is deleted as the link; the
// file keeps its permission and its content.
TEST_F(DeleteWalk, NeverChangesWhatALinkToAFilePointsTo) {
  Touch("outside/ro.txt", "ro");
  ASSERT_EQ(::chmod(Host("outside/ro.txt").c_str(), 0444), 0);
  ASSERT_EQ(::symlink(Host("outside/ro.txt").c_str(), Host("work/rolink").c_str()), 0);
  fw::WalkTree("D:\\WORK", fw::WalkMode::kDelete);
  struct stat st;
  ASSERT_EQ(::stat(Host("outside/ro.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(Read("outside/ro.txt"), "ro");
  EXPECT_TRUE(HostEntries("work").empty());
}

TEST_F(DeleteWalk, PassesOverWhatItCannotDelete) {
  // Every unlink fails: nothing is reported, every directory is still tried.
  ASSERT_TRUE(dos::ParseFaults("unlink:1+:EACCES"));
  fw::WalkTree("D:\\WORK", fw::WalkMode::kDelete);
  dos::ClearFaults();
  EXPECT_TRUE(Exists("work/a.txt"));
  EXPECT_TRUE(Exists("work/sub/deep/x.dat"));
  EXPECT_EQ(Read("outside/keep.txt"), "kept");
}

// A file system mounted inside the tree stays, and so does the directory that
// holds it; the rest of the tree goes. Needs a private mount namespace (root).
TEST_F(DeleteWalk, StaysOnItsOwnFileSystem) {
  MakeDir("work/mnt");
  const MountedCheck check = CheckInPrivateMounts(
      [&] { return ::mount("tmpfs", Host("work/mnt").c_str(), "tmpfs", 0, "size=64k") == 0; },
      [&] {
        Touch("work/mnt/inside.txt", "i");
        fw::WalkTree("D:\\WORK", fw::WalkMode::kDelete);
        const bool ok = Exists("work/mnt/inside.txt") && !Exists("work/a.txt") &&
                        !Exists("work/sub") && Exists("work/mnt");
        ::umount(Host("work/mnt").c_str());
        return ok;
      });
  if (check == MountedCheck::kNoMounts) FW_NEEDS_MOUNTS("no private mount namespace here");
  EXPECT_EQ(check, MountedCheck::kHeld);
}

// A bind mount inside the tree leads outside it, though it is on the same file
// system: the walk does not go in, and what it shows stays.
TEST_F(DeleteWalk, StaysOutOfABindMount) {
  MakeDir("work/bound");
  const MountedCheck check = CheckInPrivateMounts(
      [&] {
        return ::mount(Host("outside").c_str(), Host("work/bound").c_str(), nullptr, MS_BIND,
                       nullptr) == 0;
      },
      [&] {
        fw::WalkTree("D:\\WORK\\BOUND", fw::WalkMode::kDelete);  // given the mount itself
        fw::WalkTree("D:\\WORK", fw::WalkMode::kDelete);
        const bool ok = Read("outside/keep.txt") == "kept" && Exists("work/bound/keep.txt") &&
                        !Exists("work/a.txt") && !Exists("work/sub");
        ::umount(Host("work/bound").c_str());
        return ok;
      });
  if (check == MountedCheck::kNoMounts) FW_NEEDS_MOUNTS("no private mount namespace here");
  EXPECT_EQ(check, MountedCheck::kHeld);
  EXPECT_EQ(Read("outside/keep.txt"), "kept");
}

}  // namespace

namespace {

// A chain of directories `depth` deep below `top`, made through handles: its
// host path is far longer than the host takes in one call.
void MakeChain(const std::string& top, int depth) {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < depth; ++i) {
    ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
    const int sub = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(sub, 0);
    fd = sub;
  }
  const int f = ::openat(fd, "leaf.txt", O_WRONLY | O_CREAT, 0444);
  ::close(f);
  ::close(fd);
}

}  // namespace

// Far deeper than the walk keeps handles open and than a host path can name:
// the whole tree goes, and nothing above it.
TEST_F(DeleteWalk, DeletesATreeOfAnyDepthWhole) {
  MakeDir("deep");
  MakeChain(Host("deep"), 3000);
  fw::WalkTree("D:\\DEEP", fw::WalkMode::kDelete);
  EXPECT_TRUE(HostEntries("deep").empty());
  EXPECT_EQ(dos::RemoveDirectory("D:\\DEEP"), 0);
  EXPECT_EQ(HostEntries("outside"), std::set<std::string>{"keep.txt"});
  EXPECT_TRUE(Exists("work/a.txt"));
}

// A file the host still refuses after its attributes were cleared keeps the
// attributes it had: the walk changes nothing it could not delete.
TEST_F(DeleteWalk, AFileItCannotDeleteKeepsItsAttributes) {
  ASSERT_EQ(::chmod(Host("work/sub/deep/x.dat").c_str(), 0444), 0);
  ASSERT_EQ(
      dos::SetFileAttributes("D:\\WORK\\SUB\\DEEP\\X.DAT", dos::kAttrReadOnly | dos::kAttrHidden),
      0);
  dos::ClearFaults();
  ASSERT_TRUE(dos::ParseFaults("unlink:1+:EACCES"));
  fw::WalkTree("D:\\WORK", fw::WalkMode::kDelete);
  dos::ClearFaults();
  struct stat st;
  ASSERT_EQ(::stat(Host("work/sub/deep/x.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  uint8_t attr = 0;
  ASSERT_EQ(dos::GetFileAttributes("D:\\WORK\\SUB\\DEEP\\X.DAT", attr), 0);
  EXPECT_EQ(attr, dos::kAttrReadOnly | dos::kAttrHidden);
  EXPECT_EQ(dos::GetFileAttributes("D:\\WORK\\SYS.BIN", attr), 0);
  EXPECT_EQ(attr, dos::kAttrSystem | dos::kAttrHidden);
}
