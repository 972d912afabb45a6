// Directories replaced behind the program by another user of a shared tree:
// while a question of D or H waits, a directory on the way is moved aside and a
// symbolic link to a directory outside the drive is put in its place. Nothing
// outside the drive may be deleted, changed or shown; the command goes on as
// after a directory it cannot read.
//
// And a write-protected mapping protects its host tree through every drive
// that reaches it, not only through its own letter.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "harness/file_checks.h"
#include "harness/mount_namespace.h"
#include "harness/screens.h"
#include "harness/tree_manifest.h"
#include "reliability/sweep_fixture.h"

namespace fw_test {
namespace {

namespace fs = std::filesystem;

// box/c is drive C:; victim/ lies outside it and holds a tree named like the
// one inside.
Fixture Shared() {
  return {{.path = "box/"},
          {.path = "box/c/"},
          {.path = "box/c/sub/"},
          {.path = "box/c/sub/report.txt", .content = "mine"},
          {.path = "box/c/sub/tree/"},
          {.path = "box/c/sub/tree/junk.txt", .content = "junk"},
          {.path = "box/c/a/"},
          {.path = "box/c/a/x.bak", .content = "x"},
          {.path = "box/c/b/"},
          {.path = "box/c/b/mine.bak", .content = "mine"},
          {.path = "box/c/out/"},
          {.path = "box/c/out/report.txt", .content = "older"},
          {.path = "victim/"},
          {.path = "victim/report.txt", .content = "theirs"},
          {.path = "victim/y.bak", .content = "theirs"},
          {.path = "victim/tree/"},
          {.path = "victim/tree/report.txt", .content = "theirs"},
          {.path = "victim/tree/inner/"},
          {.path = "victim/tree/inner/notes.txt", .content = "theirs"}};
}

// Moves box/c/NAME aside and puts a link to victim/ in its place.
void SwapForLink(const std::string& root, const std::string& name) {
  fs::rename(root + "/box/c/" + name, root + "/box/c/" + name + ".old");
  fs::create_directory_symlink(root + "/victim", root + "/box/c/" + name);
}

struct Swap {
  const char* what;
  std::string keys;       // up to the question
  std::string answer;     // typed after the swap
  const char* swapped;    // the directory of box/c replaced
  const char* not_shown;  // a text that would show a file outside the drive
};

const Swap kSwaps[] = {
    {"D of a tree: the current directory swapped while 'has files in it' waits", "LSUB\rFTREE\rDY",
     "YX", "sub", nullptr},
    {"D of one file: the current directory swapped while 'Delete ... (Y/N)?' waits",
     "LSUB\rFREPORT.TXT\rD", "YX", "sub", nullptr},
    {"C over a file: the destination directory swapped while 'Copy over it' waits",
     "LSUB\rFREPORT.TXT\rCC:\\OUT\\\r", "YX", "out", nullptr},
    {"H: a directory not yet searched swapped while 'Continue Search' waits", "H*.BAK\rC", "YYYYX",
     "b", "Y.BAK"},
};

TEST(SwappedDirectories, NothingOutsideTheDriveIsTouchedOrShown) {
  for (const Swap& s : kSwaps) {
    SCOPED_TRACE(s.what);
    TempTree tree(Shared());
    const std::string root = tree.root();
    const Manifest victim_before = TreeManifest(root + "/victim");
    const LiveResult r = RunLive({.keys = s.keys,
                                  .cwd = root + "/box/c",
                                  .env = SweepEnv(root + "/box/c"),
                                  .later_keys = {s.answer},
                                  .between = [&](size_t) { SwapForLink(root, s.swapped); }});
    ASSERT_EQ(r.out_at_step.size(), 1u) << Visible(r.out);
    EXPECT_EQ(r.exit_code, 1) << Visible(r.out);
    EXPECT_EQ(ManifestDiff(victim_before, TreeManifest(root + "/victim")), "");
    if (s.not_shown) {
      EXPECT_EQ(r.out.find(s.not_shown), std::string::npos) << Visible(r.out);
    }
  }
}

// D with the trash on: the current directory, or the home trash's own files/,
// swapped for a link to victim/ while D's question waits. Nothing of victim/
// goes to a trash and nothing lands in victim/. Where the home trash is refused
// the file system's top-directory trash takes the file: the drive is a tmpfs of
// the test's own mount namespace, so that trash is the tmpfs's own.
TEST(SwappedDirectories, TheTrashTakesNothingFromOutsideAndPutsNothingThere) {
  if (!CanMountTmpfs() || !EnterPrivateMountNamespace())
    FW_NEEDS_MOUNTS("no private mount namespace for the drive's own file system here");
  const struct {
    const char* what;
    std::string keys;  // up to the question
    std::string answer;
    std::function<void(const std::string& root)> swap;
    const char* trashed;  // where the file is afterwards, below box/
  } kTrashSwaps[] = {
      {"D of one file: the current directory swapped while 'Delete ... (Y/N)?' waits",
       "LSUB\rFREPORT.TXT\rD", "YX", [](const std::string& root) { SwapForLink(root, "sub"); },
       "c/sub.old/report.txt"},
      {"D of a tree: the current directory swapped while 'Delete ... (Y/N)?' waits",
       "LSUB\rFTREE\rD", "YYX", [](const std::string& root) { SwapForLink(root, "sub"); },
       "c/sub.old/report.txt"},
      {"D of one file: the home trash's files/ swapped while 'Delete ... (Y/N)?' waits",
       "LSUB\rFREPORT.TXT\rD", "YX",
       [](const std::string& root) {
         fs::create_directories(root + "/box/xdg/Trash/info");
         fs::create_directory_symlink(root + "/victim", root + "/box/xdg/Trash/files");
       },
       nullptr},
  };
  for (const auto& s : kTrashSwaps) {
    SCOPED_TRACE(s.what);
    Fixture f = Shared();
    std::erase_if(f, [](const FixtureEntry& e) { return e.path.rfind("box/", 0) == 0; });
    f.push_back({.path = "box/"});
    TempTree tree(f);
    const std::string root = tree.root();
    const std::string box = root + "/box";
    ASSERT_EQ(::mount("tmpfs", box.c_str(), "tmpfs", 0, "size=1m"), 0);
    fs::create_directories(box + "/c/sub/tree");
    std::ofstream(box + "/c/sub/report.txt") << "mine";
    std::ofstream(box + "/c/sub/tree/junk.txt") << "junk";
    const Manifest victim_before = TreeManifest(root + "/victim");
    const LiveResult r = RunLive(
        {.keys = s.keys,
         .cwd = box + "/c",
         .env = SweepEnv(box + "/c", "", {"FILEWARD_TRASH=on", "XDG_DATA_HOME=" + box + "/xdg"}),
         .later_keys = {s.answer},
         .between = [&](size_t) { s.swap(root); }});
    EXPECT_EQ(r.out_at_step.size(), 1u) << Visible(r.out);
    EXPECT_EQ(r.exit_code, 1) << Visible(r.out);
    EXPECT_EQ(ManifestDiff(victim_before, TreeManifest(root + "/victim")), "");
    const std::string top = "box/.Trash-" + std::to_string(::geteuid()) + "/files/report.txt";
    const std::string trashed = s.trashed ? std::string("box/") + s.trashed : top;
    EXPECT_EQ(HostFile(tree, trashed), "mine") << Visible(r.out);
    if (s.trashed) {
      EXPECT_EQ(HostFile(tree, top), std::nullopt);
    }
    EXPECT_TRUE(fs::is_symlink(box + "/xdg/Trash/files") ||
                !fs::exists(box + "/xdg/Trash/files/report.txt"));
    ASSERT_EQ(::umount(box.c_str()), 0);
  }
}

// A copy stopped half way (by ESC with the progress line on, or by a full
// disk) after another user moved the destination directory aside mid-copy (the
// program stops itself at a write of the copy) and put in its place a link to
// victim/ or a directory of their own, each holding a file of the copy's name:
// the unfinished copy is dropped from the directory it was made in, the moved
// one, and nothing of theirs is touched.
TEST(SwappedDirectories, ACopyStoppedHalfWayDropsItsPartAndNothingElse) {
  struct Case {
    const char* what;
    const char* keys;
    const char* faults;
    const char* told;  // on the screen
    bool link;         // the swap puts a link to victim/ in place, else a directory
  } cases[] = {
      {"ESC, a link put in place", "CD:\\OUT\\\r\x1bX", "write:1:SIGSTOP", ", stopped.", true},
      {"ESC, a directory put in place", "CD:\\OUT\\\r\x1bX", "write:1:SIGSTOP", ", stopped.",
       false},
      {"full disk, a directory put in place", "CD:\\OUT\\\rX", "write:1:SIGSTOP,write:2+:ENOSPC",
       "Disk is full", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f = {{.path = "box/"},
                 {.path = "box/c/"},
                 {.path = "box/c/big.dat", .content = std::string(4 << 20, 'b')},
                 {.path = "box/d/"},
                 {.path = "box/d/out/"},
                 {.path = "victim/"},
                 {.path = "victim/big.dat", .content = "theirs"}};
    TempTree tree(f);
    const std::string root = tree.root();
    const Manifest victim_before = TreeManifest(root + "/victim");
    const LiveResult r =
        RunLive({.keys = c.keys,
                 .cwd = root + "/box/c",
                 .env = SweepEnv(root + "/box/c", c.faults,
                                 {"FILEWARD_DRIVES=C=" + root + "/box/c,D=" + root + "/box/d",
                                  "FILEWARD_PROGRESS=on", "FILEWARD_PROGRESS_STEP_MS=1000"}),
                 .on_stop = [&](pid_t) {
                   fs::rename(root + "/box/d/out", root + "/box/d/out.old");
                   if (c.link) {
                     fs::create_directory_symlink(root + "/victim", root + "/box/d/out");
                   } else {
                     fs::create_directory(root + "/box/d/out");
                     std::ofstream(root + "/box/d/out/big.dat") << "theirs";
                   }
                 }});
    EXPECT_EQ(r.stops, 1) << Visible(r.out);
    EXPECT_NE(r.out.find(c.told), std::string::npos) << Visible(r.out);
    EXPECT_EQ(r.exit_code, 1) << Visible(r.out);
    EXPECT_EQ(ManifestDiff(victim_before, TreeManifest(root + "/victim")), "");
    if (!c.link) {
      EXPECT_EQ(HostFile(tree, "box/d/out/big.dat"), "theirs");
    }
    EXPECT_FALSE(fs::exists(root + "/box/d/out.old/big.dat")) << "the part is left behind";
  }
}

// The hunt still finds what lies inside the drive after the swap: the moved
// directory is searched as the listing showed it, or passed over, never the
// link's target.
TEST(SwappedDirectories, TheHuntGoesOnInsideTheDrive) {
  TempTree tree(Shared());
  const std::string root = tree.root();
  const LiveResult r = RunLive({.keys = "H*.BAK\rC",
                                .cwd = root + "/box/c",
                                .env = SweepEnv(root + "/box/c"),
                                .later_keys = {"YYYYX"},
                                .between = [&](size_t) { SwapForLink(root, "b"); }});
  EXPECT_NE(r.out.find("Found C:\\A\\X.BAK"), std::string::npos) << Visible(r.out);
  EXPECT_EQ(r.out.find("Searching --> C:\\B\n"), std::string::npos) << Visible(r.out);
}

// The walk itself, with no question waiting: the program stops at a delete in
// the middle of the tree (the fault seam's SIGSTOP), a directory is swapped for
// a link to victim/ meanwhile, and the walk goes on. box/c/tree holds a/ and b/
// of 40 files each; the walk is in a/ when it stops.
TEST(SwappedDirectories, ADirectorySwappedWhileTheWalkDeletesIsPassedOver) {
  const struct {
    const char* what;
    const char* swapped;  // below box/c
  } kWalkSwaps[] = {
      {"a directory the walk has not reached yet", "tree/b"},
      {"the directory the walk began in", "tree"},
  };
  for (const auto& swap : kWalkSwaps) {
    SCOPED_TRACE(swap.what);
    Fixture f = {{.path = "box/"},          {.path = "box/c/"},
                 {.path = "box/c/tree/"},   {.path = "box/c/tree/a/"},
                 {.path = "box/c/tree/b/"}, {.path = "victim/"},
                 {.path = "victim/a/"},     {.path = "victim/keep.txt", .content = "theirs"}};
    for (int i = 0; i < 40; ++i) {
      f.push_back({.path = "box/c/tree/a/f" + std::to_string(i) + ".txt", .content = "a"});
      f.push_back({.path = "box/c/tree/b/f" + std::to_string(i) + ".txt", .content = "b"});
      f.push_back({.path = "victim/a/f" + std::to_string(i) + ".txt", .content = "theirs"});
    }
    TempTree tree(f);
    const std::string root = tree.root();
    const Manifest victim_before = TreeManifest(root + "/victim");
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = SpawnChild({FILEWARD_BINARY}, SweepEnv(root + "/box/c", "unlink:20:SIGSTOP"),
                                 root + "/box/c", in[0], out, out);
    ::close(in[0]);
    ::close(out);
    const std::string keys = "FTREE\rDYYX";
    ASSERT_EQ(::write(in[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    int status = 0;
    bool stopped = false;
    for (int waited = 0; waited < 20000 && !stopped; waited += 5) {
      const pid_t r = ::waitpid(pid, &status, WUNTRACED | WNOHANG);
      if (r == pid && WIFSTOPPED(status)) stopped = true;
      if (r == pid && !stopped) break;
      if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(stopped) << "the walk never reached its 20th delete";
    const std::string at = root + "/box/c/" + swap.swapped;
    fs::rename(at, at + ".old");
    fs::create_directory_symlink(root + "/victim", at);
    ::kill(pid, SIGCONT);
    ::waitpid(pid, &status, 0);
    ::close(in[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(ManifestDiff(victim_before, TreeManifest(root + "/victim")), "");
  }
}

// D:\ is write-protected; C:\ is the tree above it. The file is reached as
// C:\MEDIA\FLOPPY\KEEP.TXT: D, R and Y there are refused as on D: itself.
TEST(WriteProtectedTree, IsProtectedThroughEveryDriveThatReachesIt) {
  const std::string refused = "Disk is write protected -- Remove protective tab and try again.";
  const struct {
    const char* what;
    std::string keys;
  } kWrites[] = {
      {"D of the file", "LMEDIA\\FLOPPY\rFKEEP.TXT\rDYX"},
      {"R of the file", "LMEDIA\\FLOPPY\rFKEEP.TXT\rRGONE.TXT\rX"},
      {"Y of the file", "LMEDIA\\FLOPPY\rFKEEP.TXT\rYR\rX"},
      {"C into it", "FOTHER.TXT\rCMEDIA\\FLOPPY\\\rX"},
      {"D of the directory above it, tree and all", "FMEDIA\rDYYX"},
      {"D of its root, tree and all", "LMEDIA\rFFLOPPY\rDYYX"},
  };
  for (const auto& w : kWrites) {
    SCOPED_TRACE(w.what);
    TempTree tree({{.path = "top/"},
                   {.path = "top/other.txt", .content = "other"},
                   {.path = "top/media/"},
                   {.path = "top/media/floppy/"},
                   {.path = "top/media/floppy/keep.txt", .content = "kept"}});
    const std::string top = tree.root() + "/top";
    const Manifest before = TreeManifest(top + "/media");
    const LiveResult r =
        RunLive({.keys = w.keys,
                 .cwd = top,
                 .env = SweepEnv(top, "",
                                 {"FILEWARD_DRIVES=C=" + top + ",D=" + top + "/media/floppy:ro"})});
    EXPECT_EQ(r.exit_code, 1) << Visible(r.out);
    EXPECT_NE(r.out.find(refused), std::string::npos) << Visible(r.out);
    EXPECT_EQ(ManifestDiff(before, TreeManifest(top + "/media")), "");
  }
}

}  // namespace
}  // namespace fw_test
