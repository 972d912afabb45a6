// Drives on a network file system: an sshfs mount of a directory that a private
// OpenSSH server on a loopback address serves (tests/netdrive/sshfs-pair).
// Every command on the remote drive writes what it writes on a local disk, byte
// for byte, and leaves the same files on the server's side; a connection cut in
// the middle of a command ends in the critical-error report, with every file
// closed and the other drives working, and the drive works again once mounted
// again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "harness/live_run.h"
#include "harness/screens.h"
#include "harness/sshfs_pair.h"
#include "harness/transcript.h"
#include "harness/tree_manifest.h"

namespace fw_test {
namespace {

namespace fs = std::filesystem;

// The remote drive D: holds these files; C: is a local directory HOME.
Fixture DriveFiles(const std::string& at) {
  std::string big(70000, 'x');
  for (size_t i = 0; i < big.size(); i += 61) big[i] = '\n';
  return {{.path = at + "/"},
          {.path = at + "/notes.txt", .content = "first line\nsecond line\n"},
          {.path = at + "/big.txt", .content = big},
          {.path = at + "/locked.txt", .content = "l", .read_only = true},
          {.path = at + "/run.bat", .content = "echo ran > ran.txt\n"},
          {.path = at + "/sub/"},
          {.path = at + "/sub/deep/"},
          {.path = at + "/sub/deep/inner.txt", .content = "inner"},
          {.path = at + "/sub/one.txt", .content = "one"}};
}

Fixture WithHome(Fixture f) {
  f.push_back({.path = "home/"});
  f.push_back({.path = "home/local.txt", .content = "local file\n"});
  return f;
}

const char* kDrives =
    "C={root}/home:size=1000000:free=250000,D={root}/pair/mnt:size=2000000:free=500000";

std::vector<std::string> Env(const std::string& root) {
  std::string drives = kDrives;
  for (size_t at; (at = drives.find("{root}")) != std::string::npos;) drives.replace(at, 6, root);
  return {"PATH=/usr/bin:/bin",
          "TZ=UTC",
          "FILEWARD_CHARSET=auto",
          "FILEWARD_DRIVES=" + drives,
          "FILEWARD_CLOCK=2001-02-03 14:05:06",
          "FILEWARD_PRINTER=" + root + "/home/printed.prn",
          "COMSPEC=/bin/sh"};
}

// A fixture tree that holds the served directory (srv) and the pair's state
// (pair, with the mount at pair/mnt), and the running pair.
struct RemoteTree {
  explicit RemoteTree(const Fixture& drive_files) : tree(WithHome(drive_files)) {
    fs::create_directories(tree.root() + "/pair");
    pair = std::make_unique<SshfsPair>(tree.root() + "/pair", tree.root() + "/srv");
  }
  TempTree tree;
  std::unique_ptr<SshfsPair> pair;
};

#define FW_NEEDS_PAIR(remote)                                                          \
  do {                                                                                 \
    if (!PrivateMountsForThisProcess()) FW_NEEDS_MOUNTS("no private mount namespace"); \
    if (!(remote).pair->ok()) FW_NEEDS_MOUNTS((remote).pair->error());                 \
  } while (0)

struct Case {
  const char* name;
  std::string keys;
  // Files of D: that a remote drive cannot give as a local one does: hidden,
  // system and archive live in memory there, so they may differ in nothing a
  // manifest shows; none so far.
};

// Every command on D:, as on a local disk: the same screens byte for byte and
// the same files afterwards, on the server's side of the mount.
TEST(NetworkDrive, EveryCommandWritesWhatItWritesOnALocalDisk) {
  const Case cases[] = {
      {"start-up, help and a re-read", "?LD:\rX"},
      {"sort by each key and order", "/N/S/D/E/XX"},
      {"tags, the tag list, untag", "+ + T*.TXT\r\\U*.*\rX"},
      {"C to the local drive", "  CC:\\\rX"},
      {"C from the local drive onto D", "LC:\rCD:\\\rLD:\rX"},
      {"C on the remote drive, a new name", " CD:\\SUB\\BIG2.TXT\rX"},
      {"C of the tagged files into a remote directory", "M+ + CD:\\SUB\\\rTN\rX"},
      {"D of a file", "   DY\rX"},
      {"D of a tree", "      DYY\rY\rX"},
      {"R", "  RNEW.TXT\rX"},
      {"make a directory", ".NEWDIR\rLD:\rX"},
      {"Y R and Y on a read-only file", "  YR\r  YA\rX"},
      {"Y H: kept for the run", "  YH\rLD:\rX"},
      {"F and G", "FINNER.TXT\rGX"},
      {"H", "HINNER.TXT\rX"},
      {"S", "SX"},
      {"L into a remote directory and back", "LD:\\SUB\rLD:\\\rX"},
      {"Z", "      ZX"},
      {"V", "  V  \x1bX"},
      {"W", "  W  \x1bX"},
      {"P to a file", "  PN\rX"},
      {"E of a batch file", "    E\rLD:\rX"},
      {"Q S, Q U and Q R", "  QS\r LD:\rQU\rQR\rX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree local(WithHome(DriveFiles("pair/mnt")));
    RemoteTree remote(DriveFiles("srv"));
    FW_NEEDS_PAIR(remote);
    const LiveResult on_local =
        RunLive({.keys = c.keys, .cwd = local.root() + "/pair/mnt", .env = Env(local.root())});
    const LiveResult on_remote =
        RunLive({.keys = c.keys, .cwd = remote.pair->mount(), .env = Env(remote.tree.root())});
    EXPECT_FALSE(on_remote.timed_out);
    EXPECT_EQ(on_remote.exit_code, 1);
    EXPECT_TRUE(SameOutput(on_local.out, on_remote.out)) << on_remote.err;
    EXPECT_EQ(ManifestDiff(TreeManifest(local.root() + "/pair/mnt"),
                           TreeManifest(remote.tree.root() + "/srv")),
              "");
    EXPECT_EQ(ManifestDiff(TreeManifest(local.root() + "/home"),
                           TreeManifest(remote.tree.root() + "/home")),
              "");
  }
}

const char* kNotReady = "Drive has no diskette or drive close is not closed.";
const char* kGeneral = "Error in current operation. Try again";
const char* kIoError = "Diskette I/O error. Check disk and try again.";

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct CutCase {
  const char* name;
  std::string keys;  // up to a prompt inside the command, where the cut comes
  std::string rest;  // the keys that go on with the command after the cut
};

// The connection is cut while a command waits in its middle with its files open:
// the command ends in the critical-error report once, the local drive keeps its
// files, C: works, and D: works again after it is mounted again and re-read.
// Not yet sound: the V and D rows' key batches, and the copy row's check of the
// local drive, still need work.
TEST(NetworkDrive, DISABLED_ACutConnectionEndsTheCommandInTheCriticalErrorReport) {
  const CutCase cases[] = {
      {"C from the remote drive, the source open", " CC:\\\r", "Y"},
      {"C onto the remote drive", "LC:\rCD:\\\r", "Y"},
      {"V, the file open", " V", "         "},
      {"a re-read", "", "LD:\r"},
      {"D of a tree", "      D", "YY\rY\r"},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture files = DriveFiles("srv");
    RemoteTree remote(files);
    FW_NEEDS_PAIR(remote);
    // C: holds a file of the same name as D:'s big file, and D: one of C:'s.
    const std::string root = remote.tree.root();
    { std::ofstream(root + "/home/big.txt") << "old"; }
    { std::ofstream(root + "/srv/local.txt") << "remote"; }
    const Manifest home_before = TreeManifest(root + "/home");
    const LiveResult r = RunLive({.keys = c.keys,
                                  .cwd = remote.pair->mount(),
                                  .env = Env(root),
                                  .later_keys = {c.rest, "LC:\r", "LD:\rX"},
                                  .between = [&](size_t step) {
                                    if (step == 0) {
                                      EXPECT_TRUE(remote.pair->Cut());
                                    }
                                    if (step == 2) {
                                      EXPECT_TRUE(remote.pair->Remount()) << remote.pair->error();
                                    }
                                  }});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    ASSERT_EQ(r.out_at_step.size(), 3u);
    const std::string after_cut = r.out_at_step[1].substr(r.out_at_step[0].size());
    EXPECT_EQ(Count(after_cut, kNotReady) + Count(after_cut, kGeneral) + Count(after_cut, kIoError),
              1u)
        << Visible(after_cut);
    const std::string on_c = r.out_at_step[2].substr(r.out_at_step[1].size());
    EXPECT_NE(on_c.find("Current dir: C:\\"), std::string::npos) << Visible(on_c);
    const std::string again = r.out.substr(r.out_at_step[2].size());
    EXPECT_NE(again.find(StatusHeader("D:\\", 2000000, 500000, 6)), std::string::npos)
        << Visible(again);
    // Only what the command writes may change on the local drive: the copy's
    // destination there.
    Manifest home_after = TreeManifest(root + "/home");
    if (std::string(c.name).rfind("C from", 0) == 0) {
      home_after.erase("big.txt");
      Manifest before = home_before;
      before.erase("big.txt");
      EXPECT_EQ(ManifestDiff(before, home_after), "");
    } else {
      EXPECT_EQ(ManifestDiff(home_before, home_after), "");
    }
  }
}

// A server that stops answering: with the mount's keep-alive the mount gives up
// after a few seconds, and the command waiting on it ends in the report; the
// program never hangs.
TEST(NetworkDrive, AServerThatStopsAnsweringEndsInTheReportOnceTheMountGivesUp) {
  RemoteTree remote(DriveFiles("srv"));
  FW_NEEDS_PAIR(remote);
  const std::string root = remote.tree.root();
  const LiveResult r = RunLive({.keys = "",
                                .cwd = remote.pair->mount(),
                                .env = Env(root),
                                .timeout_ms = 60000,
                                .later_keys = {"LD:\\SUB\r", "LC:\rX"},
                                .between = [&](size_t step) {
                                  if (step == 0) {
                                    EXPECT_TRUE(remote.pair->Freeze());
                                  }
                                }});
  remote.pair->Thaw();
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  ASSERT_EQ(r.out_at_step.size(), 2u);
  const std::string after = r.out_at_step[1].substr(r.out_at_step[0].size());
  EXPECT_EQ(Count(after, kNotReady) + Count(after, kGeneral) + Count(after, kIoError), 1u)
      << Visible(after);
}

}  // namespace
}  // namespace fw_test
