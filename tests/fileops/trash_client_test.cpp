// D with the trash on, checked by a real client of the desktop's trash: the
// trash-cli tools list what D moved and put it back, from the home trash and
// from the top-directory trash of another mounted file system.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "harness/file_checks.h"
#include "harness/mount_namespace.h"
#include "harness/transcript.h"

namespace fw_test {
namespace {

// Runs a shell command line in this process's mount namespace and gives what
// it wrote to standard output.
std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

TEST(TrashClient, TrashCliListsAndRestoresWhatDMoved) {
  ASSERT_EQ(Capture("for c in trash-list trash-restore; do command -v $c; done | wc -l"), "2\n")
      << "trash-cli is not installed (.ci/deps test installs it)";
  if (!CanMountTmpfs() || !EnterPrivateMountNamespace())
    FW_NEEDS_MOUNTS("no private mount namespace for the second file system here");
  TempTree t({{.path = "c/"},
              {.path = "c/w/"},
              {.path = "c/w/a.txt", .content = "home file"},
              {.path = "c/w/sub/deep/x.txt", .content = "home tree"},
              {.path = "c/m/"},
              {.path = "xdg/"}});
  const std::string root = t.root();
  const std::string mnt = root + "/c/m";
  ASSERT_EQ(::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1m"), 0);
  {
    std::ofstream(mnt + "/f.txt") << "mounted file";
    ASSERT_EQ(::mkdir((mnt + "/tree").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((mnt + "/tree/deep").c_str(), 0755), 0);
    std::ofstream(mnt + "/tree/deep/d.txt") << "mounted tree";
  }
  // The tools decide by the mount table of the namespace they run in.
  ASSERT_NE(Capture("cat /proc/mounts").find(" " + mnt + " tmpfs "), std::string::npos);

  const std::vector<std::string> env = {"FILEWARD_TRASH=on", "XDG_DATA_HOME={root}/xdg",
                                        "FILEWARD_CLOCK=2024-03-05 06:07:08"};
  // In each directory: . .. FILE TREE; D on the file, then on the tree (the
  // pointer stays on its place, which then holds the tree), both questions Y.
  for (const char* cwd : {"c/w", "c/m"}) {
    SCOPED_TRACE(cwd);
    const RunResult r =
        RunFileward(t, {.keys = "  DYDYYX", .cwd = cwd, .drives = "C={root}/c", .env = env});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.out.find("has files in it. Do you wish for me to delete them (Y/N)? Y"),
              std::string::npos)
        << Visible(r.out);
  }
  CheckFiles(t, {{.path = "c/w/a.txt", .exists = false},
                 {.path = "c/w/sub", .exists = false},
                 {.path = "c/m/f.txt", .exists = false},
                 {.path = "c/m/tree", .exists = false},
                 {.path = "xdg/Trash/files/sub/deep/x.txt", .content = "home tree"},
                 {.path = "c/m/.Trash-" + std::to_string(::geteuid()), .mode = 0700u},
                 {.path = "c/m/.Trash-" + std::to_string(::geteuid()) + "/files/tree/deep/d.txt",
                  .content = "mounted tree"}});

  const std::string tools =
      "env -i TZ=UTC PATH=/usr/bin:/bin HOME=" + root + " XDG_DATA_HOME=" + root + "/xdg ";
  EXPECT_EQ(
      Lines(Capture(tools + "trash-list")),
      (std::set<std::string>{
          "2024-03-05 06:07:08 " + root + "/c/w/a.txt", "2024-03-05 06:07:08 " + root + "/c/w/sub",
          "2024-03-05 06:07:08 " + mnt + "/f.txt", "2024-03-05 06:07:08 " + mnt + "/tree"}));
  for (const std::string& original :
       {root + "/c/w/a.txt", root + "/c/w/sub", mnt + "/f.txt", mnt + "/tree"}) {
    SCOPED_TRACE(original);
    Capture("cd " + root + " && echo 0 | " + tools + "trash-restore " + original);
  }
  EXPECT_EQ(Capture(tools + "trash-list"), "");
  CheckFiles(t, {{.path = "c/w/a.txt", .content = "home file"},
                 {.path = "c/w/sub/deep/x.txt", .content = "home tree"},
                 {.path = "c/m/f.txt", .content = "mounted file"},
                 {.path = "c/m/tree/deep/d.txt", .content = "mounted tree"}});
  ASSERT_EQ(::umount(mnt.c_str()), 0);
}

// A top directory whose trash may not be used (.Trash-$uid open to others):
// D asks once whether to delete for good, and N leaves everything.
TEST(TrashClient, ARefusedTopDirectoryTrashIsAskedAbout) {
  if (!CanMountTmpfs() || !EnterPrivateMountNamespace())
    FW_NEEDS_MOUNTS("no private mount namespace for the second file system here");
  TempTree t({{.path = "c/"}, {.path = "c/m/"}, {.path = "xdg/"}});
  const std::string mnt = t.root() + "/c/m";
  ASSERT_EQ(::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1m"), 0);
  const std::string own = mnt + "/.Trash-" + std::to_string(::geteuid());
  ASSERT_EQ(::mkdir(own.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(own.c_str(), 0755), 0);
  std::ofstream(mnt + "/f.txt") << "kept";
  const RunResult r = RunFileward(t, {.keys = "  DYNX",
                                      .cwd = "c/m",
                                      .drives = "C={root}/c",
                                      .env = {"FILEWARD_TRASH=on", "XDG_DATA_HOME={root}/xdg"}});
  EXPECT_NE(r.out.find("\n\rDelete F.TXT (Y/N)? Y\n\rF.TXT cannot go to the trash. Delete for "
                       "good (Y/N)? N\n\r"),
            std::string::npos)
      << Visible(r.out);
  CheckFiles(t,
             {{.path = "c/m/f.txt", .content = "kept"},
              {.path = "c/m/.Trash-" + std::to_string(::geteuid()) + "/files", .exists = false}});
  ASSERT_EQ(::umount(mnt.c_str()), 0);
}

}  // namespace
}  // namespace fw_test
