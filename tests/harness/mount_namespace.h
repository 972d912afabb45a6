#pragma once
// Checks that need mounts of their own (a small tmpfs, a bind mount): they run in
// a child process with a private mount namespace, so nothing they mount is seen
// by the test process or the host, and it all goes when the child ends.

#include <functional>
#include <ostream>
#include <string>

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
/// "/" private, so that mounts made from here on stay in it. False when that is
/// not allowed here.
bool EnterPrivateMountNamespace();

/// Forks a child that enters a private mount namespace and calls `mount` to make
/// its mounts (false when it cannot), then `work`, which says whether what it
/// checks held. The child uses no test assertions; `work` may say on stderr what
/// did not hold (see DidNotHold).
MountedCheck CheckInPrivateMounts(const std::function<bool()>& mount,
                                  const std::function<bool()>& work);

/// For a `work` body: writes what did not hold to stderr and returns false.
bool DidNotHold(const std::string& what);

}  // namespace fw_test
