/*
 * Gives a process its own mount namespace, and forks for checks and probes so that their caller
 * stays in the namespace it had. Entering tries a plain unshare first and, when that is refused, a
 * user namespace together with a mount namespace. What a child stores in g_problem does not reach
 * its parent, so the probe sends its reason back as text over a pipe, while a check reports
 * through its exit code.
 */
#include "harness/mount_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace fw_test {
namespace {

// Exit codes of the child.
constexpr int kExitHeld = 0;
constexpr int kExitDidNotHold = 1;
// Must differ from the two codes above: the exit code is all the parent has to tell missing mounts
// from a failed check.
constexpr int kExitNoMounts = 77;

std::string g_problem;

std::string Failed(const std::string& what) { return what + ": " + std::strerror(errno); }

// Writes a whole /proc/self file of the user namespace setup.
bool WriteProcFile(const char* path, const std::string& text, std::string& problem) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    problem = Failed(std::string("open ") + path);
    return false;
  }
  // The kernel takes an id map in a single write, so a short count is a failure and not something
  // to resume.
  const ssize_t n = ::write(fd, text.data(), text.size());
  if (n != static_cast<ssize_t>(text.size())) problem = Failed(std::string("write ") + path);
  ::close(fd);
  return n == static_cast<ssize_t>(text.size());
}

bool MakeMountsPrivate(std::string& problem) {
  // A new namespace starts with copies of the caller's mounts, and copies of shared ones would
  // still pass mounts on to their peers. MS_REC applies the change to the whole tree and not just
  // to the root mount.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) return true;
  problem = Failed("making the mounts private");
  return false;
}

// A user namespace in which this user may mount: the caller's ids map to
// themselves, so files made there belong to the caller as outside it, and a
// program started from there runs without the namespace's capabilities.
bool EnterUserAndMountNamespace(std::string& problem) {
  // Both ids are read before unshare, because until the maps are written the new user namespace
  // reports the overflow ids instead.
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    problem = Failed("unshare(CLONE_NEWUSER|CLONE_NEWNS)");
    if (errno == EINVAL) problem += " (the process has more than one thread)";
    if (errno == ENOSPC) problem += " (user.max_user_namespaces is reached or 0)";
    return false;
  }
  // The order matters: an unprivileged process may not write gid_map until setgroups is set to
  // deny. A map line is inside id, outside id and count, so uid 1000 writes "1000 1000 1". The
  // first failure ends the chain with its reason in problem.
  return WriteProcFile("/proc/self/setgroups", "deny", problem) &&
         WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1",
                       problem) &&
         WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1",
                       problem) &&
         MakeMountsPrivate(problem);
}

}  // namespace

void PrintTo(MountedCheck check, std::ostream* os) {
  switch (check) {
    case MountedCheck::kNoMounts:
      *os << "no mounts";
      return;
    case MountedCheck::kHeld:
      *os << "held";
      return;
    case MountedCheck::kDidNotHold:
      *os << "did not hold";
      return;
  }
  *os << "?";
}

bool EnterPrivateMountNamespace() {
  std::string problem;
  if (::unshare(CLONE_NEWNS) == 0) {
    // When this step fails after a successful unshare, the user namespace is not tried; only a
    // refused unshare leads there.
    if (MakeMountsPrivate(problem)) return true;
  } else {
    const std::string direct = Failed("unshare(CLONE_NEWNS)");
    if (EnterUserAndMountNamespace(problem)) return true;
    problem = direct + "; " + problem;
  }
  g_problem = "no private mount namespace: " + problem;
  std::fprintf(stderr, "%s\n", g_problem.c_str());
  return false;
}

std::string MountNamespaceProblem() { return g_problem; }

std::string WhyNoPrivateMounts() {
  static std::optional<std::string> answer;
  if (answer) return *answer;
  char dir[] = "/tmp/fw-mount-probe-XXXXXX";
  if (::mkdtemp(dir) == nullptr) return *(answer = Failed("mkdtemp"));
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::close(pipe_fds[0]);
    std::string why;
    if (!EnterPrivateMountNamespace())
      why = g_problem;
    else if (::mount("tmpfs", dir, "tmpfs", 0, "size=64k") != 0)
      why = Failed("mounting a tmpfs in the private mount namespace");
    // Success is an empty text: zero bytes written equals its size, so the child still exits with
    // 0.
    const ssize_t n = ::write(pipe_fds[1], why.data(), why.size());
    _exit(n == static_cast<ssize_t>(why.size()) ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string why;
  char buf[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    why.append(buf, static_cast<size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ::rmdir(dir);
  // A child that died early may have sent nothing, which would read as success, so its exit status
  // overrides the text.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    why = "the probe for a private mount namespace did not finish";
  return *(answer = why);
}

MountedCheck CheckInPrivateMounts(const std::function<bool()>& mount,
                                  const std::function<bool()>& work) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // The child never returns into the test program: an exception ends it too.
    int code = kExitDidNotHold;
    try {
      // A mount callback that returns false counts as no mounts, but one that throws ends as did
      // not hold.
      if (!EnterPrivateMountNamespace() || !mount()) _exit(kExitNoMounts);
      code = work() ? kExitHeld : kExitDidNotHold;
    } catch (...) {
      code = kExitDidNotHold;
    }
    _exit(code);
  }
  int status = 0;
  pid_t waited;
  while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (waited != pid) throw std::runtime_error("waitpid");
  if (!WIFEXITED(status)) {
    std::fprintf(stderr, "the check in a private mount namespace ended with status %d\n", status);
    return MountedCheck::kDidNotHold;
  }
  switch (WEXITSTATUS(status)) {
    case kExitNoMounts:
      return MountedCheck::kNoMounts;
    case kExitHeld:
      return MountedCheck::kHeld;
    default:
      return MountedCheck::kDidNotHold;
  }
}

bool DidNotHold(const std::string& what) {
  std::fprintf(stderr, "did not hold: %s\n", what.c_str());
  return false;
}

}  // namespace fw_test
