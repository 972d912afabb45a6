/*
 * Runs a helper script that looks after an sshfs mount for a test. The constructor runs its start
 * step, the destructor its stop step and the control methods one step each in between, all on the
 * same state directory.
 */
#include "harness/sshfs_pair.h"

#include <cstdio>

#include "harness/mount_namespace.h"

namespace fw_test {
namespace {

// Paths come from mkdtemp, but are quoted all the same.
std::string Quoted(const std::string& s) {
  // A quote inside the string ends the quoting, adds an escaped quote and opens it again: a'b
  // becomes 'a'\''b'.
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

}  // namespace

bool PrivateMountsForThisProcess() {
  // A static is initialised once, so later calls give the first answer again without entering
  // another namespace.
  static const bool entered = EnterPrivateMountNamespace();
  return entered;
}

SshfsPair::SshfsPair(const std::string& state, const std::string& served) : state_(state) {
  ok_ = Step("start", Quoted(served));
}

SshfsPair::~SshfsPair() { Step("stop"); }

bool SshfsPair::Cut() { return Step("cut"); }
bool SshfsPair::Freeze() { return Step("freeze"); }
bool SshfsPair::Thaw() { return Step("thaw"); }
bool SshfsPair::Remount() { return Step("mount"); }

bool SshfsPair::Step(const std::string& step, const std::string& extra) {
  // The script's stderr is folded into its stdout, so that the reason for a failed step reaches
  // error_.
  const std::string command =
      Quoted(std::string(FILEWARD_SOURCE_DIR) + "/tests/netdrive/sshfs-pair") + " " + step + " " +
      Quoted(state_) + " " + extra + " 2>&1";
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) {
    error_ = "cannot run the sshfs-pair script";
    return false;
  }
  std::string out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = ::pclose(p);
  if (status != 0) {
    error_ = "sshfs-pair " + step + ": " + out;
    return false;
  }
  return true;
}

}  // namespace fw_test
