// The 8.3 view of real host directories, seen through find and path lookups.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "fs_fixture.h"
#include "platform/dos_name.h"
#include "platform/file_layer.h"
#include "platform/tree_walk.h"

namespace {

using fw_test::ScratchDrive;

class NameView : public ScratchDrive {
 protected:
  // DOS name -> host name, through the layer.
  std::map<std::string, std::string> View() {
    std::map<std::string, std::string> m;
    for (const std::string& n : List("D:\\*.*")) {
      std::string host;
      EXPECT_EQ(dos::DosToHostPath("D:\\" + n, host), 0) << n;
      m[n] = host.substr(root_.size() + 1);
    }
    return m;
  }
};

TEST_F(NameView, LegalNamesKeepTheirNameAndOthersGetDeterministicAliases) {
  for (const char* n :
       {"README.TXT", "readme.txt", "my long report.text", ".bashrc", "con.txt", "a b",
        "caf\xc3\xa9.txt", "Makefile", "my long rep.txt", "my long report.txt"})
    Touch(n);
  std::map<std::string, std::string> expected = {
      {"README.TXT", "README.TXT"},
      {"README~1.TXT", "readme.txt"},
      {"MYLONG~1.TEX", "my long report.text"},
      {"MYLONG~1.TXT", "my long rep.txt"},
      {"MYLONG~2.TXT", "my long report.txt"},
      {"BASHRC~1", ".bashrc"},
      {"CON~1.TXT", "con.txt"},
      {"AB~1", "a b"},
      {"CAF__~1.TXT", "caf\xc3\xa9.txt"},
      {"MAKEFILE", "Makefile"},
  };
  EXPECT_EQ(View(), expected);
  // Listed in byte order of the DOS names.
  std::vector<std::string> names = List("D:\\*.*");
  EXPECT_TRUE(std::is_sorted(
      names.begin(), names.end(),
      [](const std::string& a, const std::string& b) { return dos::To11(a) < dos::To11(b); }));
}

TEST_F(NameView, AliasNumbersFollowTheByteOrderOfHostNames) {
  // Names that part at and around eight-byte boundaries, and bytes above 0x7F.
  const char* in_order[] = {"long name 1234567",   "long name 12345678", "long name 12345678 b",
                            "long name 12345678a", "long name z",        "long name \xc3\xa9"};
  for (int i = 5; i >= 0; --i) Touch(in_order[i]);
  std::map<std::string, std::string> view = View();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(view["LONGNA~" + std::to_string(i + 1)], in_order[i]) << i;
}

TEST_F(NameView, AHostNameThatLooksLikeAnAliasKeepsItAndAliasesStepOverIt) {
  Touch("long name one.txt");
  Touch("LONGNA~1.TXT");
  std::map<std::string, std::string> expected = {{"LONGNA~1.TXT", "LONGNA~1.TXT"},
                                                 {"LONGNA~2.TXT", "long name one.txt"}};
  EXPECT_EQ(View(), expected);
}

TEST_F(NameView, NamesStayBoundWhileHostFilesComeAndGoBehindOurBack) {
  Touch("readme.txt", "lower");
  Touch("long file name a.txt", "a");
  Touch("long file name b.txt", "b");
  std::map<std::string, std::string> first = View();
  ASSERT_EQ(first["README.TXT"], "readme.txt");
  ASSERT_EQ(first["LONGFI~1.TXT"], "long file name a.txt");
  ASSERT_EQ(first["LONGFI~2.TXT"], "long file name b.txt");

  // Behind the program's back: a is removed, a name sorting before b appears,
  // and an upper-case twin of readme.txt appears.
  std::filesystem::remove(Host("long file name a.txt"));
  Touch("long file name 0.txt", "0");
  Touch("README.TXT", "upper");
  std::map<std::string, std::string> second = View();
  EXPECT_EQ(second["README.TXT"], "readme.txt");              // still the first holder
  EXPECT_EQ(second["LONGFI~2.TXT"], "long file name b.txt");  // unmoved
  EXPECT_EQ(second.count("LONGFI~1.TXT"), 0u);                // gone, and not reused
  EXPECT_EQ(second["LONGFI~3.TXT"], "long file name 0.txt");
  EXPECT_EQ(second["README~1.TXT"], "README.TXT");

  // The stale name acts on nothing.
  EXPECT_EQ(dos::FileOpen("D:\\LONGFI~1.TXT", dos::kOpenRead), -1);
  EXPECT_EQ(dos::LastError(), dos::kErrFileNotFound);
  EXPECT_EQ(dos::FileDelete("D:\\LONGFI~1.TXT"), -1);
  EXPECT_EQ(Read("long file name 0.txt"), "0");
  EXPECT_EQ(Read("long file name b.txt"), "b");

  // The same host name coming back gets its own name back.
  Touch("long file name a.txt", "a again");
  EXPECT_EQ(View()["LONGFI~1.TXT"], "long file name a.txt");
}

TEST_F(NameView, FilesChangedRightAfterAListingAreSeen) {
  Touch("one.txt");
  EXPECT_EQ(List("D:\\*.*").size(), 1u);
  Touch("two.txt");  // within the same clock tick as the listing, most likely
  EXPECT_EQ(List("D:\\*.*").size(), 2u);
}

TEST_F(NameView, DotEntriesBelowTheRootOnlyAndTheLabelOnlyWhenAsked) {
  MakeDir("sub");
  Touch("sub/x.txt");
  EXPECT_EQ(List("D:\\SUB\\*.*"), (std::vector<std::string>{".", "..", "X.TXT"}));
  EXPECT_EQ(List("D:\\*.*"), (std::vector<std::string>{"SUB"}));
  MapDrives({}, ":label=SCRATCH");
  EXPECT_EQ(List("D:\\*.*"), (std::vector<std::string>{"SCRATCH", "SUB"}));
  EXPECT_EQ(List("D:\\*.*", 0x08), (std::vector<std::string>{"SCRATCH"}));
  EXPECT_EQ(List("D:\\*.*", 0x10), (std::vector<std::string>{"SUB"}));
}

}  // namespace

namespace {

// Names a tree walk's search of D:\WALK returns; `keep` are kept as shown.
std::vector<std::string> WalkList(const std::set<std::string>& keep) {
  std::vector<std::string> names;
  dos::TreeWalk walk(dos::WalkMode::kHunt);
  if (!walk.Begin("D:\\WALK")) return names;
  dos::FindState fs;
  for (int r = walk.FindFirst(fs); r == 0; r = dos::FindNext(fs)) {
    names.push_back(fs.name);
    if (keep.count(fs.name)) dos::KeepFoundName(fs);
  }
  return names;
}

std::vector<std::string> Names(const std::string& pattern) {
  std::vector<std::string> names;
  dos::FindState fs;
  for (int r = dos::FindFirst(pattern, dos::kAttrEvery, fs); r == 0; r = dos::FindNext(fs))
    names.push_back(fs.name);
  return names;
}

}  // namespace

// A tree walk forgets a directory it has left: the names it showed stay bound,
// the others are given afresh at the next read.
TEST_F(NameView, ATreeWalkKeepsOnlyTheNamesItShowed) {
  MakeDir("walk");
  Touch("walk/long file name b.txt");
  Touch("walk/long file name c.txt");
  ASSERT_EQ(WalkList({"LONGFI~2.TXT"}),
            (std::vector<std::string>{".", "..", "LONGFI~1.TXT", "LONGFI~2.TXT"}));
  Touch("walk/long file name a.txt");
  std::string host;
  ASSERT_EQ(dos::DosToHostPath("D:\\WALK\\LONGFI~2.TXT", host), 0);
  EXPECT_EQ(host, Host("walk/long file name c.txt"));  // shown: still bound
  ASSERT_EQ(dos::DosToHostPath("D:\\WALK\\LONGFI~1.TXT", host), 0);
  EXPECT_EQ(host, Host("walk/long file name a.txt"));  // never shown: given afresh
  ASSERT_EQ(dos::DosToHostPath("D:\\WALK\\LONGFI~3.TXT", host), 0);
  EXPECT_EQ(host, Host("walk/long file name b.txt"));
}

// A directory something else has read keeps its whole view through a walk.
TEST_F(NameView, ATreeWalkLeavesTheViewsOthersUse) {
  MakeDir("walk");
  Touch("walk/long file name b.txt");
  Touch("walk/long file name c.txt");
  ASSERT_EQ(Names("D:\\WALK\\*.*").size(), 4u);
  WalkList({});
  Touch("walk/long file name a.txt");
  std::string host;
  ASSERT_EQ(dos::DosToHostPath("D:\\WALK\\LONGFI~1.TXT", host), 0);
  EXPECT_EQ(host, Host("walk/long file name b.txt"));
  ASSERT_EQ(dos::DosToHostPath("D:\\WALK\\LONGFI~3.TXT", host), 0);
  EXPECT_EQ(host, Host("walk/long file name a.txt"));
}

// A delete walk does not fetch the time stamp its own deletes leave; whoever
// looks at the directory next, while the walk is still in it or after, sees
// what is there, a file made behind the walk's back included. Both for a
// directory only the walk reads and for one something else has read.
TEST_F(NameView, WhatADeleteWalkLeavesIsSeenWithWhatOthersMade) {
  for (const std::string dir : {"walk1", "walk2"}) {
    const bool read_before = dir == "walk2";
    SCOPED_TRACE(read_before ? "read before the walk" : "read by the walk only");
    const std::string dos_dir = dir == "walk1" ? "D:\\WALK1" : "D:\\WALK2";
    const std::vector<std::string> left = {".", "..", "THREE.TXT", "TWO.TXT"};
    MakeDir(dir);
    Touch(dir + "/one.txt");
    Touch(dir + "/two.txt");
    if (read_before) {
      ASSERT_EQ(Names(dos_dir + "\\*.*").size(), 4u);
    }
    dos::TreeWalk walk(dos::WalkMode::kDelete);
    ASSERT_TRUE(walk.Begin(dos_dir));
    dos::FindState fs;
    for (int r = walk.FindFirst(fs); r == 0; r = dos::FindNext(fs)) {
      if (std::string(fs.name) != "ONE.TXT") continue;
      walk.DeleteFile(fs);
      Touch(dir + "/three.txt");  // by another program, just after the delete
      EXPECT_EQ(Names(dos_dir + "\\*.*"), left);
    }
    EXPECT_EQ(Names(dos_dir + "\\*.*"), left);
  }
}
