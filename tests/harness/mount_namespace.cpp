#include "harness/mount_namespace.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace fw_test {
namespace {

// Exit codes of the child.
constexpr int kExitHeld = 0;
constexpr int kExitDidNotHold = 1;
constexpr int kExitNoMounts = 77;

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
  return ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

MountedCheck CheckInPrivateMounts(const std::function<bool()>& mount,
                                  const std::function<bool()>& work) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // The child never returns into the test program: an exception ends it too.
    int code = kExitDidNotHold;
    try {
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
