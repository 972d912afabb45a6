#pragma once
// Checks that need mounts of their own (a small tmpfs, a bind mount): they run in
// a child process with a private mount namespace, so nothing they mount is seen
// by the test process or the host, and it all goes when the child ends. Root
// gets the namespace directly; any other user gets it inside a user namespace
// of its own, where it keeps its own user and group ids.

#include <functional>
#include <ostream>
#include <string>

/// For tests that need a private mount namespace or a tmpfs: root has one, any
/// other user one inside a user namespace; where neither can be had, the test
/// fails and says why. For test bodies (gtest).
#define FW_NEEDS_MOUNTS(why)                                         \
  do {                                                               \
    FAIL() << (why) << " (" << fw_test::WhyNoPrivateMounts() << ")"; \
  } while (0)

namespace fw_test {

/// How a check in a private mount namespace went.
enum class MountedCheck {
  kNoMounts,    // no private mount namespace, or the mounts could not be made here
  kHeld,        // the work ran and what it checks held
  kDidNotHold,  // the work ran and something it checks did not hold (or it never finished)
};

/// For EXPECT_EQ and the like.
void PrintTo(MountedCheck check, std::ostream* os);

/// In the calling process: a mount namespace of its own, with every mount below
/// "/" private, so that mounts made from here on stay in it. As a user who may
/// not make one (not root, or root without the capability), the mount namespace
/// comes with a user namespace that maps the caller's uid and gid to themselves.
/// The calling process must have one thread. False when neither is allowed
/// here; then why is on stderr and in MountNamespaceProblem().
bool EnterPrivateMountNamespace();

/// Why the last EnterPrivateMountNamespace() of this process failed ("" when
/// none did).
std::string MountNamespaceProblem();

/// Tries, in a child process, what a full-disk test does: a private mount
/// namespace with a small tmpfs in it. "" when that works here, else why not.
/// The answer is kept for the rest of the run.
std::string WhyNoPrivateMounts();

/// Forks a child that enters a private mount namespace and calls `mount` to make
/// its mounts (false when it cannot), then `work`, which says whether what it
/// checks held. The child uses no test assertions; `work` may say on stderr what
/// did not hold (see DidNotHold).
MountedCheck CheckInPrivateMounts(const std::function<bool()>& mount,
                                  const std::function<bool()>& work);

/// For a `work` body: writes what did not hold to stderr and returns false.
bool DidNotHold(const std::string& what);

}  // namespace fw_test
