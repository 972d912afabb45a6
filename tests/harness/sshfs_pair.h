#pragma once
// A network drive for tests: tests/netdrive/sshfs-pair starts an OpenSSH server
// on a loopback address with its own configuration and keys, and an sshfs mount
// of a directory it serves. The fixture runs the script's steps and stops the
// pair when it goes.

#include <string>

namespace fw_test {

class SshfsPair {
 public:
  /// Serves `served` and mounts it at `state`/mnt (`state` is made). ok() says
  /// whether that worked, error() why not.
  SshfsPair(const std::string& state, const std::string& served);
  ~SshfsPair();
  SshfsPair(const SshfsPair&) = delete;
  SshfsPair& operator=(const SshfsPair&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  /// The host path of the mount.
  std::string mount() const { return state_ + "/mnt"; }

  /// Ends the server's session processes by pid: the connection is cut and
  /// the mount goes away.
  bool Cut();
  /// Stops and continues the session processes (SIGSTOP, SIGCONT).
  bool Freeze();
  bool Thaw();
  /// Mounts the served directory again after a cut.
  bool Remount();

 private:
  bool Step(const std::string& step, const std::string& extra = "");

  std::string state_;
  bool ok_ = false;
  std::string error_;
};

/// Puts the calling test process into a mount namespace of its own, once, so
/// that mounts made by it and by the pairs it starts stay there. False when
/// that is not allowed here.
bool PrivateMountsForThisProcess();

}  // namespace fw_test
