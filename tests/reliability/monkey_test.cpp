// The random-key monkey: batches of keys from fixed seeds (every command letter,
// digits, space, Enter, ESC, Backspace, control bytes, cursor-key sequences,
// long lines) typed into the program on a sandbox drive holding long names,
// read-only and hidden files, squeezed files, a FIFO and symbolic links to a
// file and a directory outside the sandbox. Each batch must end without a
// crash, a sanitizer report or a hang, and nothing outside the sandbox may
// change. When the test runs as root the program runs as `nobody`, so that an
// outside directory stays unwritable to it; the linked outside file is
// writable, so a write through a link that no command should follow shows.
// `nobody` runs a copy of the program that it can reach wherever the build
// tree lies. Run as any other user, the test has no second user to run the
// program as: the outside is a read-only bind mount of itself in a private
// mount namespace instead, so that what the program may not change it cannot
// change (a write through a link then fails rather than showing).
//
// FILEWARD_MONKEY_KEYS sets the number of keys (default 3,000; `make soak`
// types 100,000); FILEWARD_MONKEY_SEED the first seed (default 1).

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "harness/any_user_binary.h"
#include "harness/mount_namespace.h"
#include "harness/tree_manifest.h"
#include "reliability/sweep_fixture.h"

namespace fw_test {
namespace {

constexpr int kKeysPerBatch = 500;

std::string LongName(char c, size_t length) {
  std::string name = "long name ";
  while (name.size() + 5 < length) name += c;
  return name + ".text";
}

Fixture Sandbox() {
  return {{.path = "sandbox/c/"},
          {.path = "sandbox/c/readme.txt", .content = SweepText().substr(0, 3000)},
          {.path = "sandbox/c/hello.tqt", .content = SqueezedHello()},
          {.path = "sandbox/c/" + LongName('a', 200), .content = "long"},
          {.path = "sandbox/c/" + LongName('b', 255), .content = "longer"},
          {.path = "sandbox/c/locked.dat", .content = "read only", .read_only = true},
          {.path = "sandbox/c/hidden.sys", .content = "hidden", .dos_attr = 0x06},
          {.path = "sandbox/c/sub/"},
          {.path = "sandbox/c/sub/deep/"},
          {.path = "sandbox/c/sub/deep/leaf.c", .content = "int main(){}"},
          {.path = "sandbox/c/sub/copy.tqt", .content = SqueezedHello()},
          {.path = "sandbox/d/"},
          {.path = "sandbox/d/data.bin", .content = std::string(5000, '\x01')},
          {.path = "outside/"},
          {.path = "outside/target.txt", .content = "linked from the sandbox"},
          {.path = "outside/dir/"},
          {.path = "outside/dir/inner.txt", .content = "inside the linked directory"}};
}

// A number below n.
size_t Pick(std::mt19937& rng, size_t n) { return static_cast<size_t>(rng()) % n; }

// One key (or key sequence) of every kind the keyboard can send.
std::string RandomKey(std::mt19937& rng) {
  static const std::string kCommands = "ABCDEFGHILMPQRSTUVWYZ./\\+-*? \r";
  static const char* const kSequences[] = {"\x1b[A", "\x1b[B",  "\x1b[C",  "\x1b[D",
                                           "\x1bOP", "\x1b[2~", "\x1b[5~", "\x1b",
                                           "\x08",   "\x7f",    "\r\n",    "\t"};
  const size_t kind = Pick(rng, 100);
  if (kind < 45) {
    const char c = kCommands[Pick(rng, kCommands.size())];
    return std::string(1, (Pick(rng, 2) && c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c);
  }
  if (kind < 55) return std::string(1, static_cast<char>('0' + Pick(rng, 10)));
  if (kind < 70) return kSequences[Pick(rng, (sizeof kSequences / sizeof kSequences[0]))];
  if (kind < 78) return std::string(1, static_cast<char>(Pick(rng, 32)));  // control bytes
  if (kind < 84) return std::string(1, static_cast<char>(0x80 + Pick(rng, 128)));
  if (kind < 88) {
    // An answer to a prompt: a name, a path or a wildcard.
    static const char* const kAnswers[] = {
        "*.*",           "*.TQT", "C:\\SUB", "D:",   "..",  "\\", "HELLO.TQT",
        "C:\\SUB\\DEEP", "D:\\",  "A:",      "?*.?", "NUL", "CON"};
    return std::string(kAnswers[Pick(rng, (sizeof kAnswers / sizeof kAnswers[0]))]) + "\r";
  }
  if (kind < 97) {
    // A whole command with answers that make it do something; the lead adds the
    // phrases of each new command here.
    static const char* const kPhrases[] = {
        "QS.\r",
        "QSC:\\SUB\r",
        "QUC:\\SUB\\DEEP\r",
        "QR.\r",
        "QUD:\r",
        "QSD:\\\r",
        "QR\\\r",
        "MT*.*\rQRC:\\SUB\rT",
        "T*.TQT\r",
        "U*.*\r",
        "/S",
        "/ND",
        "M",
        "A",
        "+",
        // Copies: one file under a new name or into a directory, to the
        // read-only drive, the tagged set with and without verification.
        "CC:\\SUB\\\r",
        "CCOPY OF.TXT\r",
        "CD:\\\r",
        "MT*.*\rCC:\\SUB\rTN",
        "MCC:\\SUB\\DEEP\rUY",
        // Copies over existing files, asked and not, which replace them whole.
        "CC:\\SUB\\COPY.TQT\rY",
        "MT*.TQT\rCC:\\SUB\rTN",
        // Deletes, a tree with its files among them, and the tagged set.
        "DY",
        "DYY",
        "FSUB\rDYY",
        "FOUTDIR\rDYY",
        "DNY",
        "MDTN",
        "MDTY",
        // Renames, one and by wildcard.
        "RNEW NAME.TXT\r",
        "R..\\UP.TXT\r",
        "MR*.TXT\r*.BAK\r",
        "MR*.*\rNEW*.*\r",
        // Attributes and new directories.
        "YR\r",
        "YHS\r",
        "YA\r",
        "MYH\rT",
        ".NEWDIR\r",
        ".C:\\SUB\\NEW\r",
        // Views of files and directories, prints.
        "V n\x1b",
        "W  \x1b",
        "VVVV",
        "PN",
        "PY",
        "MPNT",
        // Hunts on both drives, logs, space, lists, running programs.
        "H*.*\rCYYYN",
        "H*.TQT\rDY",
        "HLEAF.C\rCY",
        "LC:\\SUB\r",
        "LD:\r",
        "L..\r",
        "LC:\\OUTDIR\r",
        "Z",
        "SC",
        "SD",
        "\\T",
        "\\U",
        "E\r ",
        "IPROGRAM\r\r ",
    };
    return kPhrases[Pick(rng, sizeof kPhrases / sizeof kPhrases[0])];
  }
  if (kind < 98) {
    std::string line;  // a long line at a prompt
    const size_t n = 60 + Pick(rng, 200);
    // Without X: the line may reach the command loop instead of a prompt, and
    // only the rare X key below is meant to end a batch early.
    for (size_t i = 0; i < n; ++i) {
      const char c = static_cast<char>(' ' + Pick(rng, 95));
      line += (c == 'X' || c == 'x') ? '_' : c;
    }
    return line + "\r";
  }
  if (kind < 99) return "\x1b";
  return Pick(rng, 20) == 0 ? "X" : "T";  // now and then a batch ends early
}

// The keys of one batch: kKeysPerBatch keys (a sequence counts as one).
std::string Batch(unsigned seed) {
  std::mt19937 rng(seed);
  std::string keys;
  for (int i = 0; i < kKeysPerBatch; ++i) keys += RandomKey(rng);
  return keys;
}

// The links, the FIFO and the owners that a Fixture cannot give: the program
// (run as `uid` when that is not 0) owns the sandbox, the outside stays root's
// but for the linked file, which anyone may write.
void SetUpSandbox(const std::string& root, uid_t uid, gid_t gid) {
  ASSERT_EQ(::mkfifo((root + "/sandbox/c/pipe.fifo").c_str(), 0666), 0);
  std::filesystem::create_symlink(root + "/outside/target.txt", root + "/sandbox/c/link.txt");
  std::filesystem::create_symlink(root + "/outside/dir", root + "/sandbox/c/outdir");
  std::filesystem::create_symlink(root + "/outside", root + "/sandbox/d/away");
  // Inside a tree that D may empty: a delete walk deletes the link, and must
  // neither follow it nor change what it points to.
  std::filesystem::create_symlink(root + "/outside/target.txt",
                                  root + "/sandbox/c/sub/deep/away.txt");
  if (uid != 0) {
    ::chmod(root.c_str(), 0755);
    for (const auto& e : std::filesystem::recursive_directory_iterator(root + "/sandbox"))
      ASSERT_EQ(::lchown(e.path().c_str(), uid, gid), 0) << e.path();
    ASSERT_EQ(::chown((root + "/sandbox").c_str(), uid, gid), 0);
    ::chmod((root + "/outside/target.txt").c_str(), 0666);
  }
  // Programs that I and E could start are none: the invoke path names a
  // directory that is not there (one that is would lie on no drive, and be
  // noted on stderr) and there is no command processor.
}

// The read-only view of a directory for one batch, taken away before the tree
// that holds it is removed.
class ReadOnlyView {
 public:
  explicit ReadOnlyView(const std::string& dir) {
    if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) return;
    dir_ = dir;
    made_ = ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyView() {
    if (!dir_.empty()) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  ReadOnlyView(const ReadOnlyView&) = delete;
  ReadOnlyView& operator=(const ReadOnlyView&) = delete;
  bool made() const { return made_; }

 private:
  std::string dir_;
  bool made_ = false;
};

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

TEST(Monkey, RandomKeysLeaveEverythingOutsideTheSandboxAlone) {
  const long total = EnvNumber("FILEWARD_MONKEY_KEYS", 3000);
  const unsigned first_seed = static_cast<unsigned>(EnvNumber("FILEWARD_MONKEY_SEED", 1));
  uid_t uid = 0;
  gid_t gid = 0;
  if (::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "no user nobody to run the program as";
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
  } else if (!EnterPrivateMountNamespace()) {
    FW_NEEDS_MOUNTS("no private mount namespace for a read-only outside");
  }
  long typed = 0, batches = 0, ended_early = 0, squeezes = 0, unsqueezes = 0, copies = 0, trees = 0;
  auto count = [](const std::string& text, const std::string& what) {
    long n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  double slowest = 0;
  for (unsigned seed = first_seed; typed < total; ++seed, typed += kKeysPerBatch) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto t0 = std::chrono::steady_clock::now();
    if (const char* dump = std::getenv("FILEWARD_MONKEY_DUMP")) {
      std::ofstream(std::string(dump) + "/batch" + std::to_string(seed), std::ios::binary)
          << Batch(seed);
    }
    // Each batch starts from a whole sandbox: deletes and renames of earlier
    // batches would leave later ones less to work on.
    TempTree tree(Sandbox());
    const std::string root = tree.root();
    SetUpSandbox(root, uid, gid);
    if (HasFatalFailure()) return;
    const Manifest before = TreeManifest(root + "/outside");
    std::optional<ReadOnlyView> read_only;
    if (uid == 0) {
      read_only.emplace(root + "/outside");
      ASSERT_TRUE(read_only->made()) << "no read-only bind mount of " << root << "/outside";
    }
    const std::string drives = root + "/sandbox/c:size=2000000,D=" + root + "/sandbox/d:ro";
    const std::vector<std::string> env =
        SweepEnv(drives, "",
                 {"FILEWARD_PRINTER=/dev/null", "COMSPEC=/nonexistent", "PATH=" + root + "/nobin"});
    const LiveResult r = RunLive({.keys = Batch(seed),
                                  .cwd = root + "/sandbox/c",
                                  .env = env,
                                  .timeout_ms = 60000,
                                  .uid = uid,
                                  .gid = gid},
                                 uid != 0 ? AnyUserBinary() : std::string());
    slowest = std::max(
        slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    ++batches;
    if (!r.reached_prompt) ++ended_early;
    squeezes += count(r.out, "\rSQ: ");
    unsqueezes += count(r.out, "\rUSQ: ");
    copies += count(r.out, "\rCopying ");
    trees += count(r.out, " has files in it. Do you wish for me to delete them (Y/N)? Y");
    if (std::getenv("FILEWARD_MONKEY_SHOW") && !r.reached_prompt)
      std::printf("%s\n",
                  Visible(r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0)).c_str());
    ASSERT_FALSE(r.timed_out) << "hung; the last output: "
                              << Visible(r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0));
    ASSERT_EQ(r.signal, 0);
    ASSERT_EQ(r.err, "");
    ASSERT_EQ(r.exit_code, 1);
    ASSERT_EQ(ManifestDiff(before, TreeManifest(root + "/outside")), "");
    // Every replacement the batch began was finished or dropped: no temporary
    // of the program is left.
    for (const auto& e : std::filesystem::recursive_directory_iterator(root + "/sandbox"))
      ASSERT_NE(e.path().filename().string().rfind(".fileward-", 0), 0u) << e.path();
  }
  std::printf(
      "monkey: %ld keys in %ld batches of %d from seed %u, %ld ended early (X), %ld squeezes "
      "and %ld unsqueezes begun, %ld copies begun, %ld trees emptied, slowest batch %.2f s, run "
      "as uid %u\n",
      typed, batches, kKeysPerBatch, first_seed, ended_early, squeezes, unsqueezes, copies, trees,
      slowest, static_cast<unsigned>(uid));
}

}  // namespace
}  // namespace fw_test
