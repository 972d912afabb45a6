/*
 * Follows drive mappings from their text form to their use. A mapping is parsed into a DriveSpec,
 * InitDrives puts the specs into force, and from then on paths are resolved, translated between
 * DOS and host form, and judged against the current drive and each drive's own directory. Parsing
 * and starting up are tested apart, because a spec can be well formed and still name a root that
 * does not exist. The mapped drives are state shared by the calls, so the tests set them up before
 * using any path.
 */
#include "platform/drives.h"

#include <gtest/gtest.h>

#include "fs_fixture.h"
#include "platform/critical_error.h"
#include "platform/directories.h"
#include "platform/file_layer.h"

namespace {

using fw_test::ScratchDir;
using fw_test::ScratchDrive;

// Letters and labels are stored in upper case whatever was typed. The last bad spec fails on
// length alone: its label has twelve characters, one more than a DOS volume label holds.
TEST(DriveSpecs, ParseOptionsAndRefuseBadSpecs) {
  std::vector<dos::DriveSpec> specs;
  std::string error;
  ASSERT_TRUE(dos::ParseDriveSpecs("a=/media/floppy:ro,D=/srv/data:label=work:size=1000:free=10",
                                   specs, error));
  ASSERT_EQ(specs.size(), 2u);
  EXPECT_EQ(specs[0].letter, 'A');
  EXPECT_EQ(specs[0].root, "/media/floppy");
  EXPECT_TRUE(specs[0].read_only);
  EXPECT_EQ(specs[1].label, "WORK");
  EXPECT_EQ(specs[1].size, 1000u);
  EXPECT_EQ(specs[1].free, 10u);
  for (const char* bad : {"D", "1=/x", "D=", "D=/x:rw", "D=/x:size=ten", "D=/x:label=a|b",
                          "D=/x:label=TWELVECHARSX"}) {
    // Emptied in each round, so no mapping from an earlier text remains in the list.
    specs.clear();
    EXPECT_FALSE(dos::ParseDriveSpecs(bad, specs, error)) << bad;
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
}

TEST(DriveSpecs, CommasAndBackslashesInPaths) {
  // FILEWARD_DRIVES: "\\," is a comma of the path, "\\\\" a backslash, any other
  // backslash itself. One --drive mapping is the whole text, commas and all.
  struct Case {
    // Raw strings, so each backslash is one the parser sees. In the third row "\b" stays as it is,
    // "\\" becomes one backslash and "\," a comma, which gives /srv/a\b\,c. A single backslash at
    // the end is kept, and empty items between commas are skipped.
    const char* text;
    std::vector<std::string> roots;
  } cases[] = {
      {R"(D=/srv/a\,b:ro,E=/x)", {"/srv/a,b", "/x"}},
      {R"(D=/srv/a\\,E=/x)", {"/srv/a\\", "/x"}},
      {R"(D=/srv/a\b\\\,c)", {"/srv/a\\b\\,c"}},
      {R"(D=/srv/x\)", {"/srv/x\\"}},
      {",,D=/x,", {"/x"}},
  };
  for (const Case& c : cases) {
    std::vector<dos::DriveSpec> specs;
    std::string error;
    ASSERT_TRUE(dos::ParseDriveSpecs(c.text, specs, error)) << c.text << ": " << error;
    std::vector<std::string> roots;
    for (const dos::DriveSpec& s : specs) roots.push_back(s.root);
    EXPECT_EQ(roots, c.roots) << c.text;
  }
  std::vector<dos::DriveSpec> specs;
  std::string error;
  EXPECT_FALSE(dos::ParseDriveSpecs(R"(D=/a\,b:fast)", specs, error));
  // The message quotes the mapping with its escapes already resolved.
  EXPECT_EQ(error, "bad drive mapping 'D=/a,b:fast': unknown option");

  dos::DriveSpec one;
  ASSERT_TRUE(dos::ParseDriveSpec("d=/srv/a,b:ro:label=x", one, error)) << error;
  EXPECT_EQ(one.letter, 'D');
  EXPECT_EQ(one.root, "/srv/a,b");
  EXPECT_TRUE(one.read_only);
  EXPECT_EQ(one.label, "X");
  ASSERT_TRUE(dos::ParseDriveSpec(R"(D=/a\,b)", one, error));
  EXPECT_EQ(one.root, R"(/a\,b)") << "no escapes in one mapping";
  // The comma does not start a second mapping here, so ":x" is read as an option of drive D and
  // refused.
  EXPECT_FALSE(dos::ParseDriveSpec("D=/a,E=/b:x", one, error));
  EXPECT_EQ(error, "bad drive mapping 'D=/a,E=/b:x': unknown option");
  // A lone comma is an error for one mapping, although a list would skip the empty items around
  // it.
  EXPECT_FALSE(dos::ParseDriveSpec(",", one, error));
  EXPECT_EQ(error, "bad drive mapping ',': expected LETTER=PATH");
}

TEST(DriveSpecs, MissingRootFailsStartUp) {
  std::vector<dos::DriveSpec> specs;
  std::string error;
  // Parsing does not look at the disk, so the missing directory is reported only by InitDrives.
  ASSERT_TRUE(dos::ParseDriveSpecs("E=/no/such/dir/here", specs, error));
  EXPECT_FALSE(dos::InitDrives(specs, "/", error));
  EXPECT_NE(error.find("/no/such/dir/here"), std::string::npos);
}

TEST(DriveStart, DefaultCIsTheHostRootAndStartsInTheProcessDirectory) {
  const ScratchDir scratch("fw-start-");
  const std::string& tmpl = scratch.path();
  std::string sub = tmpl + "/Work Dir";
  ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
  std::string error;
  // With no specs, C: covers the host from its root, and the second argument selects the starting
  // directory.
  ASSERT_TRUE(dos::InitDrives({}, sub, error)) << error;
  // Disks count from 0 in this call, so 2 is C.
  EXPECT_EQ(dos::GetCurrentDisk(), 2);
  std::string cwd;
  ASSERT_EQ(dos::GetCurrentDirectory(0, cwd), 0);
  std::string leaf = tmpl.substr(tmpl.rfind('/') + 1);  // fw-start-XXXXXX
  for (char& c : leaf) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // fw-start-XXXXXX is not 8.3, so it shows by its alias.
  EXPECT_EQ(cwd.substr(0, 4), "TMP\\");
  // "Work Dir" loses its blank and is cut to six characters before "~1". With the backslash that
  // makes the nine characters compared here.
  EXPECT_EQ(cwd.substr(cwd.size() - 9), "\\WORKDI~1");
  EXPECT_EQ(dos::HostToDosPath(sub), "C:\\" + cwd);
  EXPECT_EQ(dos::HostToDosPath("/usr/bin"), std::optional<std::string>("C:\\USR\\BIN"));
}

class Drives : public ScratchDrive {};

TEST_F(Drives, ResolveInDosTerms) {
  MakeDir("sub");
  MakeDir("sub/deeper");
  // Gives D: a current directory two levels deep for the cases without a leading backslash: "D:.."
  // then leads to D:\SUB, and "d:x.txt" to a name inside DEEPER.
  ASSERT_EQ(dos::ChangeDirectory("D:\\SUB\\DEEPER"), 0);
  struct Case {
    // Resolving works on the text, so D:\LONGFILE.TEX succeeds without such a file. ".." at the
    // root stays there, and a path without a letter uses the current drive. An unmapped letter
    // gives 15, while a malformed drive, an illegal name or a doubled backslash gives 3.
    const char* path;
    int result;
    const char* resolved;
  } cases[] = {
      {"D:\\..\\..", 0, "D:\\"},
      {"D:..", 0, "D:\\SUB"},
      {"d:x.txt", 0, "D:\\SUB\\DEEPER\\X.TXT"},
      {"D:/sub/./deeper/../a.b", 0, "D:\\SUB\\A.B"},
      {"\\SUB\\", 0, "D:\\SUB"},
      {"D:\\LongFileName.Text", 0, "D:\\LONGFILE.TEX"},
      {"C:\\", 0, "C:\\"},
      {"Q:\\X", 15, nullptr},
      {"D:\\A|B", 3, nullptr},
      {"D:\\A B", 3, nullptr},
      {"D:\\SUB\\\\X", 3, nullptr},
      {"D:\\A.B.C", 3, nullptr},
      {"1:\\X", 3, nullptr},
  };
  for (const Case& c : cases) {
    dos::ResolvedPath rp;
    EXPECT_EQ(dos::ResolveDosPath(c.path, rp), c.result) << c.path;
    // Refused paths have a null expected text, so there is nothing to format or compare.
    if (c.result == 0) {
      EXPECT_EQ(dos::FormatDosPath(rp), c.resolved) << c.path;
    }
  }
  std::string long_component = "D:\\" + std::string(300, 'A');
  dos::ResolvedPath rp;
  EXPECT_EQ(dos::ResolveDosPath(long_component, rp), dos::kErrPathNotFound);
}

TEST_F(Drives, DosPathsBecomeHostPathsThroughTheNameView) {
  MakeDir("Sub Dir");
  Touch("Sub Dir/notes.txt");
  std::string host;
  EXPECT_EQ(dos::DosToHostPath("D:\\SUBDIR~1\\NOTES.TXT", host), 0);
  EXPECT_EQ(host, Host("Sub Dir/notes.txt"));
  // Only a missing last component is "file not found"; a missing directory before it is "path not
  // found", which lets a caller tell the two apart.
  EXPECT_EQ(dos::DosToHostPath("D:\\SUBDIR~1\\MISSING.TXT", host), dos::kErrFileNotFound);
  EXPECT_EQ(dos::DosToHostPath("D:\\NOWHERE\\NOTES.TXT", host), dos::kErrPathNotFound);
  EXPECT_EQ(dos::DosToHostPath("D:\\SUBDIR~1\\NOTES.TXT\\X", host),
            dos::kErrPathNotFound);  // a file on the way
  EXPECT_EQ(dos::DosToHostPath("Q:\\X", host), dos::kErrInvalidDrive);
  // '..' never climbs above the drive root onto the host.
  EXPECT_EQ(dos::DosToHostPath("D:\\..\\..\\SUBDIR~1\\NOTES.TXT", host), 0);
  EXPECT_EQ(host, Host("Sub Dir/notes.txt"));
}

TEST_F(Drives, HostPathsShowThroughTheDriveWhoseRootHoldsThemMostClosely) {
  MakeDir("Sub Dir");
  EXPECT_EQ(dos::HostToDosPath(Host("Sub Dir")), std::optional<std::string>("D:\\SUBDIR~1"));
  EXPECT_EQ(dos::HostToDosPath(root_), std::optional<std::string>("D:\\"));
  // A path that does not exist has no entry to take a DOS name from, and a relative one has no
  // root to start at; both give no value.
  EXPECT_EQ(dos::HostToDosPath(Host("missing")), std::nullopt);
  EXPECT_EQ(dos::HostToDosPath("relative/path"), std::nullopt);
}

TEST_F(Drives, EachDriveKeepsItsOwnCurrentDirectory) {
  const ScratchDir other("fw-other-");
  ASSERT_EQ(::mkdir((other.path() + "/b").c_str(), 0755), 0);
  MakeDir("d");
  std::vector<dos::DriveSpec> specs;
  std::string error;
  ASSERT_TRUE(dos::ParseDriveSpecs("B=" + other.path(), specs, error));
  MapDrives(specs);
  // "B:B" is directory B relative to the current directory of drive B, whereas the plain "D" in
  // the next call is a directory on the current drive.
  EXPECT_EQ(dos::ChangeDirectory("B:B"), 0);
  EXPECT_EQ(dos::ChangeDirectory("D"), 0);
  EXPECT_EQ(dos::GetCurrentDisk(), 3);  // change directory never changes the drive
  std::string b, d;
  // The directory call counts from 1, with 0 for the current drive, while the disk calls count
  // from 0. B is therefore 2 here but 1 in SelectDisk.
  EXPECT_EQ(dos::GetCurrentDirectory(2, b), 0);
  EXPECT_EQ(dos::GetCurrentDirectory(0, d), 0);
  EXPECT_EQ(b, "B");
  EXPECT_EQ(d, "D");
  EXPECT_EQ(dos::GetCurrentDirectory(17, d), dos::kErrInvalidDrive);
  EXPECT_EQ(dos::ChangeDirectory("Q:\\"), dos::kErrPathNotFound);
  // The result is the number of drives up to the highest mapped letter, not the drive selected. It
  // is 4 whether the request is ignored or, as with disk 1 below, obeyed, so a caller has to ask
  // GetCurrentDisk.
  EXPECT_EQ(dos::SelectDisk(16), 4);  // ignored: Q is not mapped; D is the highest
  EXPECT_EQ(dos::GetCurrentDisk(), 3);
  EXPECT_EQ(dos::SelectDisk(1), 4);
  EXPECT_EQ(dos::GetCurrentDisk(), 1);
}

TEST_F(Drives, AVanishedRootAnswersEveryOperationWithNotReady) {
  const ScratchDir gone("fw-gone-");
  std::vector<dos::DriveSpec> specs;
  std::string error;
  ASSERT_TRUE(dos::ParseDriveSpecs("G=" + gone.path(), specs, error));
  MapDrives(specs);
  // Removed only after mapping, because a root that is missing at start-up would already be
  // refused there.
  ASSERT_EQ(::rmdir(gone.path().c_str()), 0);
  // Gives the code of the critical error, or -1 when the call returns normally. Return values are
  // dropped, so an ordinary DOS error instead of a throw fails the check as well.
  auto code_of = [](auto op) -> int {
    try {
      op();
    } catch (const dos::CriticalError& e) {
      return e.code;
    }
    return -1;
  };
  dos::FindState fs;
  std::string host;
  EXPECT_EQ(code_of([&] { dos::FindFirst("G:\\*.*", dos::kAttrEvery, fs); }), dos::kNotReady);
  EXPECT_EQ(code_of([&] { dos::FileOpen("G:\\X.TXT", dos::kOpenRead); }), dos::kNotReady);
  EXPECT_EQ(code_of([&] { dos::FileCreate("G:\\X.TXT"); }), dos::kNotReady);
  EXPECT_EQ(code_of([&] { dos::MakeDirectory("G:\\X"); }), dos::kNotReady);
  EXPECT_EQ(code_of([&] { dos::ChangeDirectory("G:\\"); }), dos::kNotReady);
  // Drive 7 is G, counted from 1.
  EXPECT_EQ(code_of([&] { dos::GetDiskFreeSpace(7); }), dos::kNotReady);
  EXPECT_EQ(code_of([&] { dos::DosToHostPath("G:\\X", host); }), dos::kNotReady);
}

}  // namespace
