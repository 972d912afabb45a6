#pragma once
// Runs the built fileward with keys on a pipe and stops to look at the process
// while it waits at a prompt: what it wrote so far and which file descriptors it
// holds. Then the pipe is closed, which ends the program as X does.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace fw_test {

struct LiveSetup {
  std::vector<std::string> args{};
  std::string keys{};
  std::string cwd{};               // host directory to start in
  std::vector<std::string> env{};  // the whole environment (NAME=value)
  int timeout_ms = 20000;          // for the keys to be taken and for the end
  uid_t uid = 0;                   // run as this user and group when uid != 0
  gid_t gid = 0;
  /// Further keys, each batch typed once the program waits with every earlier
  /// key taken, after `between` has run with the batch's index (another process
  /// changing files between two keys).
  std::vector<std::string> later_keys{};
  std::function<void(size_t)> between{};
  /// Called each time the program stops itself (the seam's SIGSTOP fault: it
  /// stops just before the host call named), with its pid; the program is
  /// continued once this returns. Lets a test change the world at that very call.
  std::function<void(pid_t)> on_stop{};
};

struct LiveResult {
  std::string out;                         // everything written to stdout
  std::string err;                         // everything written to stderr
  std::string out_at_prompt;               // stdout up to the moment it waited with no key left
  std::vector<std::string> out_at_step{};  // stdout when each later batch was typed
  bool reached_prompt = false;             // it took every key and waited for another
  std::vector<std::string> fds{};          // "N -> target" of each open descriptor at that moment
  int stops = 0;                           // how often it stopped itself (and was continued)
  int exit_code = -1;                      // -1 when it did not exit normally
  int signal = 0;                          // the signal that ended it, if any
  bool timed_out = false;
};

/// Runs FILEWARD_BINARY (or `binary` when not empty) as `setup` says. Never
/// throws for what the program does; a process that outlives the timeout is
/// killed and reported as timed out.
LiveResult RunLive(const LiveSetup& setup, const std::string& binary = "");

/// True when `out` ends where the command loop waits for a key: an entry line
/// ("...S : ") or the empty table's "No files.".
bool EndsAtCommandPrompt(const std::string& out);

}  // namespace fw_test
