// Drives on a network file system: an sshfs mount of a directory that a private
// OpenSSH server on a loopback address serves (tests/netdrive/sshfs-pair).
// Every command on the remote drive writes what it writes on a local disk, byte
// for byte, and leaves the same files on the server's side; a connection cut in
// the middle of a command ends in the critical-error report, with every file
// closed and the other drives working, and the drive works again once mounted
// again.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness/file_checks.h"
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
    // The server, its mount and any disk mounted for it later all live in the
    // test's own mount namespace, entered before the first of them starts.
    PrivateMountsForThisProcess();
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

// The number of calls of `kind` the program makes for `keys` (start-up
// included), by the seam's count.
long CallsFor(const std::string& kind, const std::string& keys, const std::string& cwd,
              std::vector<std::string> env, const std::string& count_file) {
  env.push_back("FILEWARD_FAULT_COUNT=" + count_file);
  RunLive({.keys = keys, .cwd = cwd, .env = env});
  std::ifstream f(count_file);
  std::string k;
  long n = 0;
  while (f >> k >> n) {
    if (k == kind) return n;
  }
  return -1;
}

// Text that squeezes to about half its size, so that the unsqueezer reads its
// input in several blocks.
std::string Words() {
  std::string t;
  uint32_t seed = 7;
  while (t.size() < 100000) {
    seed = seed * 1103515245u + 12345u;
    t += "word" + std::to_string(seed >> 20) + ((seed >> 8) % 9 == 0 ? "\n" : " ");
  }
  return t;
}

// The squeezed form of `text` as WORDS.TXT, made by the program itself.
std::string SqueezedByTheProgram(const std::string& text) {
  TempTree t({{.path = "words.txt", .content = text}});
  RunLive({.args = {"--squeeze", t.root() + "/words.txt"}, .env = {"PATH=/usr/bin:/bin"}});
  std::ifstream f(t.root() + "/words.tqt", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

struct CutCase {
  const char* name;
  std::string before;  // keys that lead up to the command
  std::string keys;    // the command
  const char* kind;    // the connection is cut at the nth call of this kind the command makes
  long nth;
  const char* output;  // a file the command writes on C: ("" for none); a part of it may stay
};

// The connection is cut at a chosen call in the middle of a command, its files
// open (the program stops itself there, the server's session processes are
// ended and sshfs gives up its mount, then the program goes on): the command
// ends in the critical-error report once, with every file closed; on the local
// drive nothing changed but what the command writes there, C: works, and D:
// works again after it is mounted again and re-read.
TEST(NetworkDrive, ACutConnectionEndsTheCommandInTheCriticalErrorReport) {
  // D: holds BIG.TXT LOCAL.TXT LOCKED.TXT NOTES.TXT RUN.BAT SUB WORDS.TQT; C:
  // holds BIG.TXT (an older, other file) and LOCAL.TXT.
  const CutCase cases[] = {
      {"a re-read", "", "LD:\\SUB\r", "readdir", 2, ""},
      {"C from the remote drive over a local file", "", "CC:\\\rY", "read", 2, ""},
      {"C from the remote drive to a new local file", "", "CC:\\NEW.TXT\r", "read", 2, "new.txt"},
      {"C onto the remote drive", "LC:\r", "CD:\\\rY", "write", 1, ""},
      {"D of a tree", "", "     DYY", "unlink", 2, ""},
      {"H", "", "HINNER.TXT\rD", "readdir", 3, ""},
      {"Q S onto the local drive", "", "QSC:\\\r", "read", 2, "big.tqt"},
      // The unsqueezer reads its input ahead, 32 blocks a host read: its one
      // read of this file is where the connection goes.
      {"Q U onto the local drive", "", "      QUC:\\\r", "read", 1, "words.txt"},
      {"V, the file being read", "", "V", "read", 1, ""},
  };
  const std::string words = Words();
  const std::string squeezed = SqueezedByTheProgram(words);
  ASSERT_GT(squeezed.size(), 40000u);
  // What the copy's and the unsqueezer's outputs hold when whole: what stays of
  // them is a true beginning. (The squeezer fills in its header last: a part
  // of its output is no beginning of anything.)
  const std::map<std::string, std::string> whole = {{"new.txt", DriveFiles("")[2].content},
                                                    {"words.txt", words}};
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture files = DriveFiles("srv");
    files.push_back({.path = "srv/words.tqt", .content = squeezed});
    files.push_back({.path = "srv/local.txt", .content = "remote"});
    files.push_back({.path = "home/big.txt", .content = "old"});
    RemoteTree remote(files);
    FW_NEEDS_PAIR(remote);
    const std::string root = remote.tree.root();
    const Manifest home_before = TreeManifest(root + "/home");
    const long made_before =
        CallsFor(c.kind, c.before, remote.pair->mount(), Env(root), root + "/calls");
    ASSERT_GE(made_before, 0);
    std::vector<std::string> env = Env(root);
    env.push_back("FILEWARD_FAULTS=" + std::string(c.kind) + ":" +
                  std::to_string(made_before + c.nth) + ":SIGSTOP");
    const LiveResult r = RunLive(
        {.keys = c.before + c.keys,
         .cwd = remote.pair->mount(),
         .env = env,
         .later_keys = {"LC:\r", "LD:\r"},
         .between =
             [&](size_t step) {
               if (step == 1) {
                 EXPECT_TRUE(remote.pair->Remount()) << remote.pair->error();
               }
             },
         .on_stop = [&](pid_t) { EXPECT_TRUE(remote.pair->Cut()) << remote.pair->error(); }});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(r.stops, 1) << "the command made the call where the connection is cut";
    ASSERT_EQ(r.out_at_step.size(), 2u) << Visible(r.out);
    const std::string after_cut = r.out_at_step[0];
    EXPECT_EQ(Count(after_cut, kNotReady) + Count(after_cut, kGeneral) + Count(after_cut, kIoError),
              1u)
        << Visible(after_cut);
    EXPECT_TRUE(EndsAtCommandPrompt(after_cut)) << Visible(after_cut);
    EXPECT_EQ(r.fds, (std::vector<std::string>{"0 -> pipe", "1 -> pipe", "2 -> pipe"}));
    const std::string on_c = r.out_at_step[1].substr(after_cut.size());
    EXPECT_NE(on_c.find("Current dir: C:\\"), std::string::npos) << Visible(on_c);
    const std::string again = r.out.substr(r.out_at_step[1].size());
    EXPECT_NE(again.find("Current dir: D:\\\n\rDisk size:    2000000"), std::string::npos)
        << Visible(again);
    EXPECT_EQ(Count(again, kNotReady) + Count(again, kGeneral) + Count(again, kIoError), 0u)
        << Visible(again);
    // Only what the command writes may change on the local drive.
    Manifest home_after = TreeManifest(root + "/home");
    Manifest before = home_before;
    if (*c.output) {
      before.erase(c.output);
      home_after.erase(c.output);
      std::ifstream f(root + "/home/" + c.output, std::ios::binary);
      const std::string part(std::istreambuf_iterator<char>(f), {});
      if (whole.count(c.output)) {
        EXPECT_EQ(whole.at(c.output).compare(0, part.size(), part), 0) << "not a true beginning";
      }
    }
    EXPECT_EQ(ManifestDiff(before, home_after), "");
  }
}

constexpr size_t kServerDiskSize = 96 * 1024;

// Fills the server's disk until `room` bytes (rounded to pages) are left.
void LeaveRoom(const std::string& dir, size_t room) {
  std::ofstream f(dir + "/filler", std::ios::binary);
  const std::string page(4096, 'f');
  for (size_t used = 0; used + room + page.size() <= kServerDiskSize; used += page.size())
    f << page;
}

// The server's disk fills: D:\OUT is a small tmpfs on the server's side, so
// the failures come as the server and sshfs report them, often late (at a later
// write, or at the close). Each takes the full-disk path as on a local disk:
// the copy deletes its part, the squeezer deletes its output, the unsqueezer
// keeps a true beginning, each with its message once; an older file of the
// output's name stays whole.
TEST(NetworkDrive, TheServersDiskFillsUp) {
  const std::string words = Words();
  const std::string squeezed = SqueezedByTheProgram(words);
  ASSERT_GT(squeezed.size(), 40000u);
  Fixture files = DriveFiles("srv");
  files.push_back({.path = "srv/words.txt", .content = words});
  files.push_back({.path = "srv/words.tqt", .content = squeezed});
  files.push_back({.path = "srv/out/"});
  RemoteTree remote(files);
  FW_NEEDS_PAIR(remote);
  const std::string root = remote.tree.root();
  const std::string out = root + "/srv/out";
  const std::string options = "size=" + std::to_string(kServerDiskSize) + ",mode=0755";
  ASSERT_EQ(::mount("fileward-test", out.c_str(), "tmpfs", 0, options.c_str()), 0)
      << "cannot mount a small disk for the server: " << std::strerror(errno);
  struct Unmount {
    std::string dir;
    ~Unmount() { ::umount2(dir.c_str(), MNT_DETACH); }
  } unmount{out};

  // D: holds BIG.TXT LOCKED.TXT NOTES.TXT OUT RUN.BAT SUB WORDS.TQT WORDS.TXT.
  const FullDiskCase cases[] = {
      {"Q S", "       QSD:\\OUT\r", "words.tqt", "Create or write error. Cannot squeeze file.",
       false},
      {"Q U", "      QUD:\\OUT\r", "words.txt", "Disk is Full.", true},
      {"C", "       CD:\\OUT\\\r", "words.txt", "Disk is full...", false},
  };
  const std::string* complete_of[] = {&squeezed, &words, &words};
  int index = 0;
  for (const FullDiskCase& c : cases) {
    const std::string& complete = *complete_of[index++];
    for (const bool older : {false, true})
      for (size_t room : {size_t{0}, size_t{8192}, size_t{20480}, complete.size() - 6000}) {
        if (room > kServerDiskSize - 4096) continue;
        SCOPED_TRACE(std::string(c.what) + ", room " + std::to_string(room) +
                     (older ? ", over an older file" : ""));
        // Through the mount, so that what sshfs keeps of the directory stays true.
        const std::string on_mount = remote.pair->mount() + "/out";
        fs::remove(on_mount + "/" + c.output);
        fs::remove(on_mount + "/filler");
        const std::string kOlder = "an older file, kept whole\n";
        if (older) std::ofstream(on_mount + "/" + c.output, std::ios::binary) << kOlder;
        LeaveRoom(on_mount, room);
        Manifest before = TreeManifest(root + "/srv");
        before.erase("out/" + c.output);
        const Manifest home_before = TreeManifest(root + "/home");
        const std::string keys = c.keys + (older && std::string(c.what) == "C" ? "Y" : "");
        const LiveResult r = RunLive({.keys = keys, .cwd = remote.pair->mount(), .env = Env(root)});
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_TRUE(r.reached_prompt && EndsAtCommandPrompt(r.out_at_prompt)) << Visible(r.out);
        EXPECT_EQ(r.fds, (std::vector<std::string>{"0 -> pipe", "1 -> pipe", "2 -> pipe"}));
        EXPECT_EQ(Count(r.out, Msg(c.message)), 1u) << Visible(r.out);
        EXPECT_EQ(Count(r.out, kNotReady) + Count(r.out, kGeneral) + Count(r.out, kIoError), 0u)
            << Visible(r.out);
        Manifest after = TreeManifest(root + "/srv");
        after.erase("out/" + c.output);
        EXPECT_EQ(ManifestDiff(before, after), "") << "nothing else moved, no temporary left";
        EXPECT_EQ(ManifestDiff(home_before, TreeManifest(root + "/home")), "");
        CheckOutputLeftByAFullDisk(out + "/" + c.output,
                                   older ? std::optional<std::string>(kOlder) : std::nullopt,
                                   c.part_kept, complete);
      }
  }
}

// The same failures through the fault-injection seam, on a local drive: the
// errors of a lost connection, a source that ends before its size (EOF), and a
// failed close of a file whose bytes were used.
TEST(NetworkDrive, TheSeamRaisesWhatACutConnectionGives) {
  struct SeamCase {
    std::string keys;
    const char* faults;
    const char* message;  // shown once
    bool output_kept;     // D:\NOTES.TXT or D:\NOTES.TQT stays
  };
  const SeamCase cases[] = {
      {"CD:\\\r", "read:1:EOF", "Cannot read source file.", false},
      {"CD:\\\r", "read:1:ECONNABORTED", kGeneral, true},
      {"CD:\\\r", "close:1:ECONNRESET", kGeneral, true},
      {"CD:\\\r", "close:1:EHOSTDOWN", kGeneral, true},
      {"QSD:\\\r", "read:1:EOF", "Read error. Cannot squeeze file.", false},
      {"QSD:\\\r", "close:1:ECONNABORTED", kGeneral, true},
      {"PN\r", "close:1:ENOTCONN", kGeneral, false},
  };
  for (const SeamCase& c : cases) {
    SCOPED_TRACE(c.keys + " " + c.faults);
    TempTree t({{.path = "c/notes.txt", .content = "first line\nsecond line\n"}, {.path = "d/"}});
    const LiveResult r =
        RunLive({.keys = c.keys,
                 .cwd = t.root() + "/c",
                 .env = {"PATH=/usr/bin:/bin", "TZ=UTC",
                         "FILEWARD_DRIVES=C=" + t.root() + "/c,D=" + t.root() + "/d",
                         "FILEWARD_PRINTER=" + t.root() + "/printed.prn",
                         std::string("FILEWARD_FAULTS=") + c.faults}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.reached_prompt && EndsAtCommandPrompt(r.out_at_prompt)) << Visible(r.out);
    EXPECT_EQ(r.fds, (std::vector<std::string>{"0 -> pipe", "1 -> pipe", "2 -> pipe"}));
    EXPECT_EQ(Count(r.out, c.message), 1u) << Visible(r.out);
    EXPECT_EQ(fs::exists(t.root() + "/d/notes.txt") || fs::exists(t.root() + "/d/notes.tqt"),
              c.output_kept);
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
