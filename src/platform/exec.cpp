// EXEC: starting a child program and waiting for it.
//
// No shell stands between the program and the child: the tail is split into
// words and handed over as the argument vector, so nothing in a file name or a
// typed parameter can become a shell command, a redirection or a wildcard.
// A missing interpreter or a bad binary is a failed EXEC, not a child that
// "ended" with some exit code.

#include "platform/exec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/directories.h"
#include "platform/drives.h"
#include "platform/host_calls.h"
#include "platform/settings.h"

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

// The host path of an existing DOS path, or empty. Drive roots are absolute,
// so the path stays right in the child's own working directory.
std::string HostPathOf(std::string_view dos_path) {
  std::string host;
  if (DosToHostPath(dos_path, host) != 0 || host.empty() || host[0] != '/') return {};
  return host;
}

enum class FileKind { kMissing, kHostExecutable, kOther };

// A host executable: a regular file the user may execute that starts as a host
// program does (an ELF image or a "#!" script line).
FileKind Classify(const std::string& path) {
  struct stat st;
  if (host::Stat(path, st) != 0 || !S_ISREG(st.st_mode)) return FileKind::kMissing;
  if (host::Access(path, X_OK) != 0) return FileKind::kOther;
  const int fd = host::Open(path, O_RDONLY, 0, false);
  if (fd < 0) return FileKind::kOther;
  char head[4] = {};
  const long n = host::Read(fd, head, sizeof head);
  host::Close(fd);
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
  const size_t slash = base.rfind('/');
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
  return HostPathOf(dos_path);
}

// Runs argv in `cwd` with the terminal as the program found it; -1 when it did
// not start, else the DOS return code word.
int Run(const std::vector<std::string>& args, const std::string& cwd, bool search_path) {
  ConsoleSuspend();  // flushes what the program wrote, then the terminal as found
  int status = 0;
  int result = -1;
  if (host::RunChild(args, cwd, search_path, status) == 0) {
    if (WIFEXITED(status)) {
      result = WEXITSTATUS(status) & 0xFF;
    } else if (WIFSIGNALED(status)) {
      result = 0x100 | (WTERMSIG(status) & 0xFF);
    }
  }
  ConsoleResume();
  if (result != -1) SetLastReturnCode(result);
  return result;
}

}  // namespace

bool BuildExecBlock(std::string_view tail, ExecBlock& block) {
  if (tail.size() > kMaxTail) return false;
  ExecBlock b;
  b.tail[0] = static_cast<uint8_t>(tail.size());
  std::memcpy(b.tail.data() + 1, tail.data(), tail.size());
  b.tail[1 + tail.size()] = 0x0D;
  size_t pos = 0;
  ParseFileName(tail, pos, kParseSkipSeparators, b.fcb1);
  ParseFileName(tail, pos, kParseSkipSeparators, b.fcb2);
  block = b;
  return true;
}

bool IsHostExecutable(std::string_view program) {
  const std::string host = HostPathOf(program);
  return !host.empty() && Classify(host) == FileKind::kHostExecutable;
}

int Exec(std::string_view program, std::string_view tail) {
  // The tail and FCBs as DOS would hand them over. A host child takes its
  // parameters as words; a DOS program under the runner gets the same tail,
  // from which the runner's own DOS fills its FCBs alike.
  ExecBlock block;
  if (!BuildExecBlock(tail, block)) return -1;
  const std::string host = HostPathOf(program);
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
      const std::string batch = HostPathOf(words[0]);
      if (batch.empty()) return -1;
      args.push_back(batch);
      args.insert(args.end(), words.begin() + 1, words.end());
    } else {
      std::vector<std::string> words = SplitWords(tail);
      args.insert(args.end(), words.begin(), words.end());
    }
  } else {
    // Not a host program: a DOS executable for the user's runner, if any.
    const char* runner = Setting("FILEWARD_DOSRUN");
    if (runner == nullptr) return -1;
    args = SplitWords(runner);
    if (args.empty()) return -1;
    search_path = true;
    args.push_back(host);
    std::vector<std::string> words = SplitWords(tail);
    args.insert(args.end(), words.begin(), words.end());
  }
  return Run(args, cwd, search_path);
}

}  // namespace dos
