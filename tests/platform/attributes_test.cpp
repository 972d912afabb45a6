/*
 * Checks how DOS file attributes are derived from, and stored on, a host file system. The tests
 * make files on a scratch host directory seen as drive D:, set or read attributes through the dos
 * calls, then look at the host side directly with stat and getxattr. For files, read-only lives in
 * the permission bits and the rest in an extended attribute; directories keep read-only in the
 * extended attribute too. Tests that need real extended attributes skip themselves where the host
 * refuses them.
 */
#include "platform/attributes.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include "fs_fixture.h"
#include "platform/attribute_store.h"
#include "platform/file_layer.h"
#include "platform/host_calls.h"

namespace {

using fw_test::ScratchDrive;

class Attributes : public ScratchDrive {
 protected:
  // The switch outlives the fixture object, so it is reset here even when a test has failed, or
  // later tests would run without extended attributes.
  void TearDown() override {
    dos::host::SetXattrUnsupportedForTest(false);
    ScratchDrive::TearDown();
  }
  // Leaves the file "probe" on the drive, so a test that calls this must not expect an exact
  // listing of the root.
  bool HostHasXattrs() {
    Touch("probe");
    return ::setxattr(Host("probe").c_str(), "user.probe", "1", 1, 0) == 0;
  }
  // A failed call is recorded but does not stop the test.
  uint8_t Get(const char* path) {
    uint8_t a = 0xFF;
    EXPECT_EQ(dos::GetFileAttributes(path, a), 0) << path;
    return a;
  }
};

TEST_F(Attributes, DefaultsFromTheHost) {
  Touch("plain.txt");
  Touch(".profile");
  MakeDir("dir");
  Touch("locked.txt");
  ::chmod(Host("locked.txt").c_str(), 0444);
  EXPECT_EQ(Get("D:\\PLAIN.TXT"), dos::kAttrArchive);
  EXPECT_EQ(Get("D:\\PROFIL~1"), dos::kAttrArchive | dos::kAttrHidden);
  EXPECT_EQ(Get("D:\\DIR"), dos::kAttrDirectory);
  EXPECT_EQ(Get("D:\\LOCKED.TXT"), dos::kAttrArchive | dos::kAttrReadOnly);
  uint8_t a;
  EXPECT_EQ(dos::GetFileAttributes("D:\\NONE.TXT", a), dos::kErrFileNotFound);
  EXPECT_EQ(dos::GetFileAttributes("D:\\NODIR\\NONE.TXT", a), dos::kErrPathNotFound);
}

TEST_F(Attributes, RoundTripThroughTheExtendedAttribute) {
  if (!HostHasXattrs()) GTEST_SKIP() << "no user extended attributes here";
  Touch("f.txt");
  ASSERT_EQ(
      dos::SetFileAttributes("D:\\F.TXT", dos::kAttrHidden | dos::kAttrSystem | dos::kAttrReadOnly),
      0);
  EXPECT_EQ(Get("D:\\F.TXT"), dos::kAttrHidden | dos::kAttrSystem | dos::kAttrReadOnly);
  char buf[32] = {};
  ssize_t n = ::getxattr(Host("f.txt").c_str(), "user.DOSATTRIB", buf, sizeof buf);
  // Read-only is missing from the stored text: 0x07 was set, but only 0x02 + 0x04 = 0x06 is
  // written. The explicit length 4 keeps the trailing NUL in the comparison.
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), std::string("0x6\0", 4));
  struct stat st;
  ::stat(Host("f.txt").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  ASSERT_EQ(dos::SetFileAttributes("D:\\F.TXT", dos::kAttrArchive), 0);
  EXPECT_EQ(Get("D:\\F.TXT"), dos::kAttrArchive);
  ::stat(Host("f.txt").c_str(), &st);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  // A value with a label or directory bit is refused and changes nothing.
  MakeDir("d");
  ASSERT_EQ(dos::SetFileAttributes("D:\\D", dos::kAttrHidden), 0);
  EXPECT_EQ(dos::SetFileAttributes("D:\\D", dos::kAttrSystem | dos::kAttrLabel),
            dos::kErrAccessDenied);
  EXPECT_EQ(dos::SetFileAttributes("D:\\F.TXT", dos::kAttrHidden | dos::kAttrDirectory),
            dos::kErrAccessDenied);
  // 0x0E is hidden and system plus the label bit 0x08, which alone gets it refused.
  EXPECT_EQ(dos::SetFileAttributes("D:\\F.TXT", 0x0E), dos::kErrAccessDenied);
  EXPECT_EQ(Get("D:\\D"), dos::kAttrDirectory | dos::kAttrHidden);
  EXPECT_EQ(Get("D:\\F.TXT"), dos::kAttrArchive);
}

TEST_F(Attributes, ReadOnlyOfADirectoryIsKeptOutOfItsPermissions) {
  if (!HostHasXattrs()) GTEST_SKIP() << "no user extended attributes here";
  MakeDir("d");
  struct stat before;
  ASSERT_EQ(::stat(Host("d").c_str(), &before), 0);
  ASSERT_EQ(dos::SetFileAttributes("D:\\D", dos::kAttrReadOnly | dos::kAttrHidden), 0);
  EXPECT_EQ(Get("D:\\D"), dos::kAttrDirectory | dos::kAttrReadOnly | dos::kAttrHidden);
  // The search mask 0x16 admits hidden, system and directory entries; the read-only bit on D must
  // not keep it out.
  EXPECT_EQ(List("D:\\D", 0x16), (std::vector<std::string>{"D"}));
  char buf[32] = {};
  ssize_t n = ::getxattr(Host("d").c_str(), "user.DOSATTRIB", buf, sizeof buf);
  // 0x10 directory + 0x02 hidden + 0x01 read-only.
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), std::string("0x13\0", 5));
  struct stat after;
  ASSERT_EQ(::stat(Host("d").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  // Files can still be made in it, as in a read-only DOS directory.
  int h = dos::FileCreate("D:\\D\\NEW.TXT");
  // Handles 0 to 4 are the DOS standard devices.
  EXPECT_GE(h, 5);
  dos::FileClose(h);
  ASSERT_EQ(dos::SetFileAttributes("D:\\D", 0), 0);
  EXPECT_EQ(Get("D:\\D"), dos::kAttrDirectory);
  // A read-only bit stored for a file by another program does not count: the
  // file's own permission says.
  Touch("w.txt");
  ASSERT_EQ(::setxattr(Host("w.txt").c_str(), "user.DOSATTRIB", "0x21", 5, 0), 0);
  EXPECT_EQ(Get("D:\\W.TXT"), dos::kAttrArchive);
}

TEST_F(Attributes, ValuesWrittenByOthersAreReadWithOrWithoutTheNul) {
  struct Case {
    std::string value;
    uint8_t bits;
  } cases[] = {
      {std::string("0x22\0", 5), 0x22},
      {"0x2", 0x02},
      {"0X4 some trailing text", 0x04},
      {"0x10", 0x00},
      {"0x27", 0x27},
      {"garbage", 0xFF},
      {"0x", 0xFF},
  };
  // An expected 0xFF marks text the parser must reject. "0x10" parses to 0 because the directory
  // bit is dropped, while "0x27" keeps read-only, so ignoring that bit for files happens after
  // parsing.
  for (const Case& c : cases) {
    uint8_t bits = 0xFF;
    bool ok = dos::ParseDosAttrib(c.value.data(), c.value.size(), bits);
    EXPECT_EQ(ok, c.bits != 0xFF) << c.value;
    if (ok) {
      EXPECT_EQ(bits, c.bits) << c.value;
    }
  }
}

TEST_F(Attributes, WithoutExtendedAttributesValuesAreKeptForTheRun) {
  dos::host::SetXattrUnsupportedForTest(true);
  Touch("f.txt");
  Touch("g.txt");
  ASSERT_EQ(dos::SetFileAttributes("D:\\F.TXT", dos::kAttrHidden), 0);
  EXPECT_EQ(Get("D:\\F.TXT"), dos::kAttrHidden);
  EXPECT_EQ(Get("D:\\G.TXT"), dos::kAttrArchive);
  // Search mask 0 leaves out hidden files, so this shows that listings also use the values kept in
  // memory.
  EXPECT_EQ(List("D:\\*.*", 0), (std::vector<std::string>{"G.TXT"}));
}

}  // namespace
