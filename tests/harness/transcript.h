#pragma once
// The transcript harness: builds a small directory tree from a fixture, runs the
// built fileward on it with keys on stdin and drives mapped onto the tree, and
// compares what it wrote with the expected text byte for byte.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "harness/mount_namespace.h"
#include "harness/scratch_dir.h"

namespace fw_test {

/// One entry of a fixture tree.
struct FixtureEntry {
  std::string path{};     // relative to the tree root; a trailing '/' makes a directory
  std::string content{};  // the file's bytes
  uint64_t size = 0;      // when above content.size(), the file is extended to it (sparse)
  std::string mtime = "1990-06-15 10:07:00";  // UTC, also for directories
  int dos_attr = -1;                          // >= 0: stored in user.DOSATTRIB as "0x<hex>"
  bool read_only = false;                     // owner write permission removed
};
using Fixture = std::vector<FixtureEntry>;

/// A temporary directory holding a fixture; removed with everything in it.
class TempTree {
 public:
  explicit TempTree(const Fixture& fixture);
  const std::string& root() const { return dir_.path(); }

  /// Adds `count` empty files named <prefix>0001.<ext>... under `dir` (fast).
  void AddNumberedFiles(const std::string& dir, const std::string& prefix, const std::string& ext,
                        int count, const std::string& mtime = "1990-06-15 10:07:00") const;

 private:
  ScratchDir dir_{"fileward-test-"};
};

/// Keys held back until a text has appeared in the output, for a program that
/// looks for waiting keys (which would take typed-ahead keys too early).
struct KeysWhen {
  std::string after;
  std::string keys;
};

/// How to run the binary.
struct RunSpec {
  std::vector<std::string> args{};
  std::string keys{};  // written to stdin, then stdin is closed
  std::string cwd{};   // relative to the tree root
  /// FILEWARD_DRIVES, with "{root}" standing for the tree root.
  std::string drives = "C={root}:size=1000000:free=250000";
  std::string faults{};              // FILEWARD_FAULTS, empty for none
  std::vector<std::string> env{};    // further NAME=value settings; replace a default one
  std::vector<std::string> unset{};  // default settings to leave out (before `env`)
  int timeout_seconds = 20;
  std::vector<KeysWhen> keys_when{};  // after `keys`, each in turn
};

struct RunResult {
  std::string out;
  std::string err;
  int exit_code = -1;  // -1 when it did not exit normally
  bool timed_out = false;
};

/// Starts FILEWARD_BINARY for `run` in the tree (the environment RunFileward
/// describes) with its standard input, output and error on `in`, `out` and
/// `err`; no other descriptor goes over. The child's process id.
pid_t StartFileward(const TempTree& tree, const RunSpec& run, int in, int out, int err);

/// Starts the program `args[0]` (a path) with `args` and exactly the environment
/// `env`, in `cwd` (the caller's own when empty), with `in`, `out` and `err` as
/// its standard streams and no other descriptor, as `uid` and `gid` when uid is
/// not 0. The child's pid; it exits 126, 125 or 127 when the directory, the user
/// or the program cannot be taken. Throws when fork fails.
pid_t SpawnChild(std::vector<std::string> args, std::vector<std::string> env,
                 const std::string& cwd, int in, int out, int err, uid_t uid = 0, gid_t gid = 0);

/// Time text "YYYY-MM-DD HH:MM:SS" (UTC) as seconds since the epoch.
int64_t UtcSeconds(const std::string& text);

/// Runs FILEWARD_BINARY in the tree with env { TZ=UTC,
/// FILEWARD_CHARSET=auto, FILEWARD_DRIVES, FILEWARD_FAULTS } and captures stdout,
/// stderr and the exit code.
RunResult RunFileward(const TempTree& tree, const RunSpec& run);

/// The bytes with controls and high bytes shown as escapes (\n, \r, \a, \b, \xNN).
std::string Visible(const std::string& bytes);

/// Success when equal; otherwise both texts with escapes and the first difference.
::testing::AssertionResult SameOutput(const std::string& expected, const std::string& actual);

/// Runs `body` in a child process whose stdin holds `keys` and whose stdout is
/// captured, with the platform console set up; returns what it wrote and the exit
/// code (the end of the keys ends the child with code 1). For the console-level
/// routines that no command reaches yet.
RunResult RunWithConsole(const std::string& keys, const std::function<void()>& body);

/// For a RunWithConsole body: writes what the console holds, then the formatted
/// text straight after it, so that results follow the output they belong to.
void ChildPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace fw_test
