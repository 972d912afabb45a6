/*
 * Runs the program on a small tmpfs that exists only in a forked child's private mount namespace.
 * The child mounts it, lets the caller fill it, runs the program and sends output, error text,
 * entry names and exit codes through a pipe. The parent must read them in that same order, as the
 * stream carries lengths but no labels.
 */
#include "harness/small_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "harness/mount_namespace.h"

namespace fw_test {
namespace {

constexpr int kCannotMount = 77;

void WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    // Leaves the process at once, so this helper is for the forked child only; the parent then
    // finds the stream incomplete.
    if (n <= 0) _exit(2);
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void WriteText(int fd, const std::string& s) {
  // The length goes first in eight bytes, so the text may hold any byte or be empty; "abc" takes
  // 11 bytes.
  const uint64_t n = s.size();
  WriteAll(fd, &n, sizeof n);
  WriteAll(fd, s.data(), s.size());
}

bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    // End of file before size bytes counts as failure, which is how a child that ended early shows
    // up.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadText(int fd, std::string& s) {
  uint64_t n = 0;
  if (!ReadAll(fd, &n, sizeof n)) return false;
  s.resize(n);
  return ReadAll(fd, s.data(), n);
}

}  // namespace

void UseUpInodes(const std::string& dir) {
  // Empty files take an inode each but no data blocks. The first failed open ends the filling, and
  // the bound ends it where inodes are plentiful.
  for (int i = 0; i < 100000; ++i) {
    const std::string path = dir + "/fill" + std::to_string(i);
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (fd < 0) return;
    ::close(fd);
  }
}

std::optional<SmallDiskRun> RunOnSmallDisk(const TempTree& tree, const std::string& rel,
                                           const std::string& options,
                                           const std::function<void(const std::string&)>& fill,
                                           const RunSpec& run) {
  const std::string mount_point = tree.root() + "/" + rel;
  // Making the mount point must not show as a change of its directory.
  const std::string parent = std::filesystem::path(mount_point).parent_path().string();
  // Taken before the directory is created, since a new entry changes the parent's modification
  // time; the saved times are put back afterwards.
  struct stat before;
  if (::stat(parent.c_str(), &before) != 0) throw std::runtime_error("stat " + parent);
  std::filesystem::create_directories(mount_point);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ::utimensat(AT_FDCWD, parent.c_str(), times, 0);
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::close(pipe_fds[0]);
    if (!EnterPrivateMountNamespace() ||
        ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, options.c_str()) != 0)
      _exit(kCannotMount);
    fill(mount_point);
    const RunResult r = RunFileward(tree, run);
    std::string names;
    // Listed while the tmpfs is still mounted, because the parent never sees its contents.
    for (const auto& e : std::filesystem::directory_iterator(mount_point))
      names += e.path().filename().string() + '\n';
    ::umount2(mount_point.c_str(), MNT_DETACH);
    WriteText(pipe_fds[1], r.out);
    WriteText(pipe_fds[1], r.err);
    WriteText(pipe_fds[1], names);
    const int32_t codes[2] = {r.exit_code, r.timed_out ? 1 : 0};
    WriteAll(pipe_fds[1], codes, sizeof codes);
    _exit(0);
  }
  ::close(pipe_fds[1]);
  SmallDiskRun result;
  std::string names;
  int32_t codes[2] = {-1, 0};
  // Everything is read before waitpid: a child with more output than the pipe holds blocks until
  // the parent reads, so waiting first could hang both.
  const bool complete = ReadText(pipe_fds[0], result.run.out) &&
                        ReadText(pipe_fds[0], result.run.err) && ReadText(pipe_fds[0], names) &&
                        ReadAll(pipe_fds[0], codes, sizeof codes);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Tested before complete, because a child that could not mount has sent nothing and would
  // otherwise cause the throw below.
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotMount) return std::nullopt;
  if (!complete) throw std::runtime_error("small-disk run ended early");
  result.run.exit_code = codes[0];
  result.run.timed_out = codes[1] != 0;
  size_t start = 0;
  for (size_t nl; (nl = names.find('\n', start)) != std::string::npos; start = nl + 1)
    result.entries.insert(names.substr(start, nl - start));
  return result;
}

}  // namespace fw_test
