/*
 * Checks the DOS directory search, FindFirst and FindNext, against a scratch drive filled with
 * known files. All the progress of a search is kept in the caller's FindState, so FindFirst must
 * fill it before FindNext continues, and two states can be in use at once. Tests either gather
 * names through the fixture's List or step through a search by hand to look at entry fields and
 * error codes. Expected names are compared in order, not as sets.
 */
#include "platform/find.h"

#include <gtest/gtest.h>

#include "fs_fixture.h"
#include "platform/attributes.h"

namespace {

using fw_test::ScratchDrive;
using Names = std::vector<std::string>;

class Find : public ScratchDrive {
 protected:
  void SetUp() override {
    // The base SetUp maps D:, which the DOS calls below need.
    ScratchDrive::SetUp();
    for (const char* n : {"a", "ab", "abc.txt", "readme.txt", "makefile", "x.c", "x.cc", "big.dat"})
      Touch(n);
    MakeDir("sub");
    Touch(".hidden");
    Touch("sys.bin");
    ASSERT_EQ(dos::SetFileAttributes("D:\\SYS.BIN", dos::kAttrSystem | dos::kAttrArchive), 0);
    Touch("ro.txt");
    ASSERT_EQ(dos::SetFileAttributes("D:\\RO.TXT", dos::kAttrReadOnly | dos::kAttrArchive), 0);
  }
};

// A mask of 0 leaves out hidden, system and directory entries but still lists read-only ones such
// as RO.TXT; mask bits add kinds, so 0x16 (0x10 + 0x04 + 0x02) brings in both SUB and SYS.BIN. A
// pattern without a dot asks for a blank extension, hence "*" omits ABC.TXT. A "?" also matches
// the blank padding, so "A?" finds A as well as AB.
TEST_F(Find, PatternsMatchTheElevenByteForm) {
  struct Case {
    const char* pattern;
    uint8_t mask;
    Names names;
  } cases[] = {
      {"*.*",
       0x00,
       {"A", "AB", "ABC.TXT", "BIG.DAT", "MAKEFILE", "README.TXT", "RO.TXT", "X.C", "X.CC"}},
      {"*", 0x00, {"A", "AB", "MAKEFILE"}},
      {"????????.TXT", 0x00, {"ABC.TXT", "README.TXT", "RO.TXT"}},
      {"A?", 0x00, {"A", "AB"}},
      {"*.C", 0x00, {"X.C"}},
      {"*.C?", 0x00, {"X.C", "X.CC"}},
      {"readme.txt", 0x00, {"README.TXT"}},
      {"*.*",
       0x10,
       {"A", "AB", "ABC.TXT", "BIG.DAT", "MAKEFILE", "README.TXT", "RO.TXT", "SUB", "X.C", "X.CC"}},
      {"*.*",
       0x02,
       {"A", "AB", "ABC.TXT", "BIG.DAT", "HIDDEN~1", "MAKEFILE", "README.TXT", "RO.TXT", "X.C",
        "X.CC"}},
      {"S*.*", 0x04, {"SYS.BIN"}},
      {"S*.*", 0x16, {"SUB", "SYS.BIN"}},
      {"*.*", 0x08, {}},  // no label on this drive
  };
  for (const Case& c : cases)
    EXPECT_EQ(List(std::string("D:\\") + c.pattern, c.mask), c.names) << c.pattern;
}

TEST_F(Find, ResultsAndEntryFields) {
  dos::FindState fs;
  EXPECT_EQ(dos::FindFirst("D:\\NOSUCH.*", 0, fs), dos::kErrFileNotFound);
  EXPECT_EQ(dos::FindFirst("D:\\NODIR\\*.*", 0, fs), dos::kErrPathNotFound);
  EXPECT_EQ(dos::FindFirst("D:\\A\\*.*", 0, fs),
            dos::kErrPathNotFound);  // a file is not a directory
  EXPECT_EQ(dos::FindFirst("Q:\\*.*", 0, fs), dos::kErrInvalidDrive);
  // The last FindFirst failed, and a search that never started has nothing to continue with.
  EXPECT_EQ(dos::FindNext(fs), dos::kErrNoMoreFiles);

  Touch("big.dat", std::string(70000, 'x'));
  ASSERT_EQ(dos::FindFirst("D:\\BIG.DAT", 0, fs), 0);
  EXPECT_STREQ(fs.name, "BIG.DAT");
  EXPECT_EQ(fs.size, 70000u);
  EXPECT_EQ(fs.attr, dos::kAttrArchive);
  // The top seven bits of a DOS date count years from 1980, so a file made in 2020 or later gives
  // at least 40.
  EXPECT_GE(fs.date >> 9, 2020 - 1980);
  EXPECT_EQ(dos::FindNext(fs), dos::kErrNoMoreFiles);
  // Asking again after the end must keep giving the same answer.
  EXPECT_EQ(dos::FindNext(fs), dos::kErrNoMoreFiles);

  ASSERT_EQ(dos::FindFirst("D:\\RO.TXT", 0, fs), 0);
  EXPECT_EQ(fs.attr, dos::kAttrReadOnly | dos::kAttrArchive);
  ASSERT_EQ(dos::FindFirst("D:\\SUB", dos::kAttrDirectory, fs), 0);
  EXPECT_EQ(fs.attr, dos::kAttrDirectory);
  EXPECT_EQ(fs.size, 0u);
}

TEST_F(Find, SeveralSearchesRunAtOnceAndSurviveChangesToTheDirectory) {
  Touch("sub/one");
  Touch("sub/two");
  dos::FindState outer, inner;
  Names outer_names, inner_names;
  for (int r = dos::FindFirst("D:\\*.*", 0x10, outer); r == 0; r = dos::FindNext(outer)) {
    outer_names.push_back(outer.name);
    // The outer search is paused after A and AB while the inner one runs to its end.
    if (outer_names.size() == 2) {
      for (int q = dos::FindFirst("D:\\SUB\\*.*", 0x10, inner); q == 0; q = dos::FindNext(inner))
        inner_names.push_back(inner.name);
      Touch("zzz.new");                           // behind our back, while the outer search runs
      EXPECT_EQ(List("D:\\ZZZ.NEW").size(), 1u);  // re-reads the directory under the outer search
    }
  }
  // A subdirectory lists its "." and ".." entries; the root, searched with the same mask, has
  // none.
  EXPECT_EQ(inner_names, (Names{".", "..", "ONE", "TWO"}));
  // ZZZ.NEW did not exist when the outer search began, yet it is returned, and no earlier name is
  // lost or repeated.
  EXPECT_EQ(outer_names, (Names{"A", "AB", "ABC.TXT", "BIG.DAT", "MAKEFILE", "README.TXT", "RO.TXT",
                                "SUB", "X.C", "X.CC", "ZZZ.NEW"}));
}

TEST_F(Find, AHugeDirectoryIsNotStatedEntryByEntry) {
  for (int i = 0; i < 3000; ++i) Touch("sub/f" + std::to_string(i));
  // Every stat from the 1,101st on fails: reading 1,024 entries must not get there.
  dos::ClearFaults();
  dos::ParseFaults("stat:1101+:EIO");
  dos::FindState fs;
  int n = 0;
  for (int r = dos::FindFirst("D:\\SUB\\*.*", dos::kAttrEvery, fs); r == 0 && n < 1024;
       r = dos::FindNext(fs))
    ++n;
  // The loop also ends on a failed search, so only the exact count shows that no stat error cut it
  // short.
  EXPECT_EQ(n, 1024);
  dos::ClearFaults();
}

}  // namespace
