// The settings file: its values are used as the environment's are, the
// environment wins over it and --drive over both, --settings says where each
// value came from, and a file that cannot be trusted or holds a bad line ends
// the start with its path, line and reason.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "harness/screens.h"
#include "harness/transcript.h"

namespace fw_test {
namespace {

// The two directories hold different files, so the first name listed tells which mapping was used.
// The config directory has to be in the fixture because WriteConfig creates only the file.
const Fixture kTwoDrives = {
    {.path = "a/one.txt", .size = 10},
    {.path = "b/two.txt", .size = 20},
    {.path = "cfg/fileward/"},
};

// Returns nothing because ASSERT_EQ needs a void function. A failed assert leaves only this
// helper; the calling test goes on.
void WriteConfig(const TempTree& tree, const std::string& text, mode_t mode = 0644) {
  const std::string path = tree.root() + "/cfg/fileward/config";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // mode is set. The mode is set by chmod because a newly created file's mode would depend on the
  // umask.
  std::ofstream(path, std::ios::trunc) << text;
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

// The root is written out in full, since this text also goes into the config file, which
// WriteConfig writes as it stands.
std::string DriveOf(const TempTree& tree, const char* dir) {
  return "C=" + tree.root() + "/" + dir + ":size=1000000:free=250000";
}

// FILEWARD_DRIVES has to be unset, or a value in the environment would win and hide the file's. A
// test that wants the environment to win adds the name to env afterwards, which relies on unset
// being applied before env.
RunSpec FromTheFile(RunSpec run) {
  run.env.push_back("XDG_CONFIG_HOME={root}/cfg");
  run.unset.push_back("FILEWARD_DRIVES");
  return run;
}

TEST(SettingsFile, ValuesAreUsedAndTheEnvironmentAndDriveWin) {
  TempTree tree(kTwoDrives);
  // The comment, the empty line and the blanks around the name and the equals sign are there on
  // purpose: the value must still be found and trimmed.
  WriteConfig(tree, "# drives of my own\n\n  FILEWARD_DRIVES = " + DriveOf(tree, "a") + "\n");
  const std::string one = StartOf("C:\\", 1000000, 250000, 1) + Line(1, "ONE.TXT", Rest(10));
  const std::string two = StartOf("C:\\", 1000000, 250000, 1) + Line(1, "TWO.TXT", Rest(20));
  // ONE.TXT on the screen means the file's mapping to a/ was used; TWO.TXT in the next two runs
  // means that b/ replaced it.
  EXPECT_TRUE(SameOutput(one, RunFileward(tree, FromTheFile({.keys = "X"})).out)) << "file";
  RunSpec env = FromTheFile({.keys = "X"});
  env.env.push_back("FILEWARD_DRIVES=" + DriveOf(tree, "b"));
  EXPECT_TRUE(SameOutput(two, RunFileward(tree, env).out)) << "environment over the file";
  EXPECT_TRUE(SameOutput(
      two,
      RunFileward(tree, FromTheFile({.args = {"--drive", DriveOf(tree, "b")}, .keys = "X"})).out))
      << "--drive over the file";
  // A relative XDG_CONFIG_HOME is not used; HOME's .config is.
  RunSpec home = {.keys = "X",
                  .env = {"XDG_CONFIG_HOME=cfg", "HOME={root}/home"},
                  .unset = {"FILEWARD_DRIVES"}};
  ASSERT_EQ(mkdir((tree.root() + "/home").c_str(), 0755), 0);
  // A link's relative target is resolved from the directory holding the link, so home/.config
  // leads to the tree's cfg and the config written above is found again through HOME.
  ASSERT_EQ(symlink("../cfg", (tree.root() + "/home/.config").c_str()), 0);
  EXPECT_TRUE(SameOutput(one, RunFileward(tree, home).out)) << "HOME/.config";
}

TEST(SettingsFile, SettingsOptionShowsEachValueAndItsSource) {
  TempTree tree(kTwoDrives);
  WriteConfig(tree, "FILEWARD_DRIVES=" + DriveOf(tree, "a") + "\nFILEWARD_CASE=upper\n");
  RunSpec run = FromTheFile({.args = {"--settings", "--drive=D=/tmp"}});
  run.env.push_back("FILEWARD_CASE=lower");
  run.env.push_back("FILEWARD_PRINTER=|lp\x1b[2J");
  run.env.push_back("FILEWARD_PROFILE=host");
  run.env.push_back("FILEWARD_DOSRUN=run\xc2\x9b");  // a C1 code, CSI
  const RunResult r = RunFileward(tree, run);
  const std::string file = tree.root() + "/cfg/fileward/config";
  // Control bytes must not reach the terminal: ESC is shown as \x1B, and the bytes C2 9B as the
  // two code page 437 characters they stand for, a box-drawing sign and a cent sign.
  // FILEWARD_CHARSET is not set by this test but comes with the environment RunFileward supplies.
  // Values filled in by the profile name the profile as their source, not the environment.
  EXPECT_TRUE(SameOutput("settings file: " + file + "\n" + "FILEWARD_DRIVES=" + DriveOf(tree, "a") +
                             "  (" + file + ":1)\n" +
                             "FILEWARD_PRINTER=|lp\\x1B[2J  (environment)\n"
                             "FILEWARD_CHARSET=auto  (environment)\n"
                             "FILEWARD_CASE=lower  (environment)\n"
                             "FILEWARD_DOSRUN=run\xe2\x94\xac\xc2\xa2  (environment)\n"
                             "FILEWARD_TRASH=on  (FILEWARD_PROFILE=host)\n"
                             "FILEWARD_KEYS=host  (FILEWARD_PROFILE=host)\n"
                             "FILEWARD_NAMES=long  (FILEWARD_PROFILE=host)\n"
                             "FILEWARD_PROGRESS=on  (FILEWARD_PROFILE=host)\n"
                             "FILEWARD_PROFILE=host  (environment)\n"
                             "--drive D=/tmp  (command line)\n",
                         r.out));
  EXPECT_EQ(r.exit_code, 0);
}

TEST(SettingsFile, ABadOrUntrustedFileEndsTheStart) {
  struct Case {
    const char* what;
    std::string text;
    mode_t mode;
    // Only the beginning of the message is compared, so a row may stop early: the bad drive
    // mapping leaves the reason after "FILEWARD_DRIVES: " open.
    std::string error;  // after "fileward: PATH"
    std::string faults = "";
  };
  const Case cases[] = {
      {"no equals sign", "# fine\nFILEWARD_CASE upper\n", 0644, ":2: not a NAME=value line"},
      {"unknown name", "FILEWARD_CAES=upper\n", 0644, ":1: no such setting: FILEWARD_CAES"},
      {"set twice", "FILEWARD_CASE=upper\n\nFILEWARD_CASE=lower\n", 0644,
       ":3: FILEWARD_CASE is set a second time (first on line 1)"},
      {"unknown profile", "FILEWARD_PROFILE=windows\n", 0644,
       ":1: FILEWARD_PROFILE must be dos or host"},
      {"bad drive mapping", "FILEWARD_DRIVES=C\n", 0644, ":1: FILEWARD_DRIVES: "},
      {"bad progress value", "FILEWARD_PROGRESS=yes\n", 0644,
       ":1: FILEWARD_PROGRESS: 'yes' is not on or off (leave it unset for off)"},
      {"writable by the group", "FILEWARD_CASE=upper\n", 0664,
       ": not read: other users may write it (chmod go-w)"},
      {"cannot be opened", "FILEWARD_CASE=upper\n", 0644, ": cannot be read: Input/output error",
       "open:1:EIO"},
      {"cannot be read", "FILEWARD_CASE=upper\n", 0644, ": cannot be read: Input/output error",
       "read:1:EIO"},
  };
  for (const Case& c : cases) {
    TempTree tree(kTwoDrives);
    WriteConfig(tree, c.text, c.mode);
    const RunResult r = RunFileward(tree, FromTheFile({.keys = "X", .faults = c.faults}));
    const std::string expected = "fileward: " + tree.root() + "/cfg/fileward/config" + c.error;
    // substr takes at most what is there, so a message that is too short fails the comparison and
    // does not throw. The whole message is printed on failure.
    EXPECT_EQ(r.err.substr(0, expected.size()), expected) << c.what << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.exit_code, 3) << c.what;
  }
  // Only root can give a file away, so this check is passed over for other users. The mode stays
  // 0644, which leaves the owner as the one reason to refuse.
  if (geteuid() == 0) {
    TempTree tree(kTwoDrives);
    WriteConfig(tree, "FILEWARD_CASE=upper\n");
    ASSERT_EQ(chown((tree.root() + "/cfg/fileward/config").c_str(), 65534, 65534), 0);
    const RunResult r = RunFileward(tree, FromTheFile({.keys = "X"}));
    EXPECT_NE(r.err.find("config: not read: owned by another user"), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 3);
  }
}

}  // namespace
}  // namespace fw_test
