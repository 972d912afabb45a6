// EXEC: starting a child program and waiting for it.
//
// No shell stands between the program and the child: the tail is split into
// words and handed over as the argument vector, so nothing in a file name or a
// typed parameter can become a shell command, a redirection or a wildcard.
// Whether the child really started is reported back through a close-on-exec
// pipe: it stays silent when execv succeeds and carries the errno otherwise, so
// a missing interpreter or a bad binary is a failed EXEC, not a child that
// "ended" with some exit code.

#include "platform/exec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/directories.h"
#include "platform/drives.h"

namespace dos {

/// Records the return code for 4Dh (kept by the drive and directory services).
void SetLastReturnCode(int code);

namespace {

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// The child starts in another directory, so every path handed to it is made
// absolute first (a drive may be mapped onto a relative root).
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buf[4096];
  if (getcwd(buf, sizeof buf) == nullptr) return {};
  return std::string(buf) + "/" + path;
}

enum class FileKind { kMissing, kHostExecutable, kOther };

// A host executable: a regular file the user may execute that starts as a host
// program does (an ELF image or a "#!" script line).
FileKind Classify(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FileKind::kMissing;
  if (access(path.c_str(), X_OK) != 0) return FileKind::kOther;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileKind::kOther;
  char head[4] = {};
  ssize_t n;
  do {
    n = read(fd, head, sizeof head);
  } while (n == -1 && errno == EINTR);
  close(fd);
  if (n >= 4 && std::memcmp(head,
                            "\x7f"
                            "ELF",
                            4) == 0)
    return FileKind::kHostExecutable;
  if (n >= 2 && head[0] == '#' && head[1] == '!') return FileKind::kHostExecutable;
  return FileKind::kOther;
}

bool IsPosixShell(const std::string& path) {
  std::string_view base(path);
  size_t slash = base.rfind('/');
  if (slash != std::string_view::npos) base.remove_prefix(slash + 1);
  return base == "sh" || base == "bash" || base == "dash" || base == "ksh" || base == "zsh";
}

// "/c " (DOS does not care about the case of a switch).
bool StartsWithBatchSwitch(std::string_view tail) {
  return tail.size() >= 3 && tail[0] == '/' && (tail[1] == 'c' || tail[1] == 'C') &&
         (tail[2] == ' ' || tail[2] == '\t');
}

// The host directory the child starts in: the current directory of the current
// drive. Empty when it cannot be found (the directory went away).
std::string ChildDirectory() {
  std::string dir;
  if (GetCurrentDirectory(0, dir) != 0) return {};
  std::string dos_path;
  dos_path.push_back(static_cast<char>('A' + GetCurrentDisk()));
  dos_path += ":\\";
  dos_path += dir;
  std::string host;
  if (DosToHostPath(dos_path, host) != 0) return {};
  return Absolute(host);
}

// The signals the program ignores while a child has the terminal: a Ctrl-C or
// Ctrl-\ typed to the child reaches the whole foreground group, and must end
// only the child, as the DOS program's own break handler ignores the break.
// SIGCHLD gets its default action meanwhile: ignored (as a parent process may
// have left it), the child's status would be thrown away before waitpid.
struct IgnoreWhileChildRuns {
  struct sigaction old_int = {}, old_quit = {}, old_chld = {};
  IgnoreWhileChildRuns() {
    struct sigaction ign = {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGINT, &ign, &old_int);
    sigaction(SIGQUIT, &ign, &old_quit);
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGCHLD, &dfl, &old_chld);
  }
  ~IgnoreWhileChildRuns() {
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    sigaction(SIGCHLD, &old_chld, nullptr);
  }
};

// In the child between fork and exec: only async-signal-safe calls.
// The break keys get back what the program itself was given: the default, or
// "ignored" when whoever started the program ignored them.
[[noreturn]] void StartChild(const std::vector<char*>& argv, const char* cwd, bool search_path,
                             const IgnoreWhileChildRuns& before, int report_fd) {
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  if (before.old_int.sa_handler != SIG_IGN) sigaction(SIGINT, &dfl, nullptr);
  if (before.old_quit.sa_handler != SIG_IGN) sigaction(SIGQUIT, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int err = 0;
  if (chdir(cwd) != 0) {
    err = errno;
  } else {
    if (search_path) {
      execvp(argv[0], argv.data());
    } else {
      execv(argv[0], argv.data());
    }
    err = errno;
  }
  ssize_t ignored = write(report_fd, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

// Runs argv in `cwd`; -1 when it did not start, else the DOS return code word.
int Run(std::vector<std::string> args, const std::string& cwd, bool search_path) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;

  ConsoleSuspend();  // flushes what the program wrote, then the terminal as found
  int result = -1;
  {
    IgnoreWhileChildRuns ignore;
    pid_t pid = fork();
    if (pid == 0) StartChild(argv, cwd.c_str(), search_path, ignore, report[1]);
    close(report[1]);
    if (pid > 0) {
      int err = 0;
      ssize_t n;
      do {
        n = read(report[0], &err, sizeof err);
      } while (n == -1 && errno == EINTR);
      int status = 0;
      pid_t w;
      do {
        w = waitpid(pid, &status, 0);
      } while (w == -1 && errno == EINTR);
      if (n == 0 && w == pid) {
        if (WIFEXITED(status)) {
          result = WEXITSTATUS(status) & 0xFF;
        } else if (WIFSIGNALED(status)) {
          result = 0x100 | (WTERMSIG(status) & 0xFF);
        }
      }
    }
    close(report[0]);
  }
  ConsoleResume();
  if (result != -1) SetLastReturnCode(result);
  return result;
}

}  // namespace

int Exec(std::string_view program, std::string_view tail) {
  std::string host;
  if (DosToHostPath(program, host) != 0) return -1;
  host = Absolute(host);
  if (host.empty()) return -1;
  const FileKind kind = Classify(host);
  if (kind == FileKind::kMissing) return -1;
  const std::string cwd = ChildDirectory();
  if (cwd.empty()) return -1;  // never start a child in some other directory

  std::vector<std::string> args;
  bool search_path = false;
  if (kind == FileKind::kHostExecutable) {
    args.push_back(host);
    if (IsPosixShell(host) && StartsWithBatchSwitch(tail)) {
      // "/c BATCH params": the shell runs the batch file as a script.
      std::vector<std::string> words = SplitWords(tail.substr(3));
      if (words.empty()) return -1;
      std::string batch;
      if (DosToHostPath(words[0], batch) != 0) return -1;
      batch = Absolute(batch);
      if (batch.empty()) return -1;
      args.push_back(batch);
      args.insert(args.end(), words.begin() + 1, words.end());
    } else {
      std::vector<std::string> words = SplitWords(tail);
      args.insert(args.end(), words.begin(), words.end());
    }
  } else {
    // Not a host program: a DOS executable for the user's runner, if any.
    const char* runner = std::getenv("FILEWARD_DOSRUN");
    if (runner == nullptr) return -1;
    args = SplitWords(runner);
    if (args.empty()) return -1;
    search_path = true;
    args.push_back(host);
    std::vector<std::string> words = SplitWords(tail);
    args.insert(args.end(), words.begin(), words.end());
  }
  return Run(std::move(args), cwd, search_path);
}

}  // namespace dos
