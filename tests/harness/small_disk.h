#pragma once
// Runs of the real binary with a small tmpfs mounted inside the fixture tree, in
// a private mount namespace (for a user other than root, inside a user namespace),
// so that a disk or directory fills up for real. Where mounting is not allowed the
// run does not happen and the test fails (FW_NEEDS_MOUNTS).

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "harness/transcript.h"

namespace fw_test {

struct SmallDiskRun {
  RunResult run;
  std::set<std::string> entries;  // names in the tmpfs after the run
};

/// Mounts a tmpfs with `options` ("size=64k", "nr_inodes=4") on the directory
/// `rel` of the tree (made when missing; its parent keeps its time stamp), calls `fill` with the
/// mount point's host path, runs the binary as RunFileward does and lists the tmpfs; all in a child
/// process with its own mount namespace. nullopt when the tmpfs cannot be mounted here.
std::optional<SmallDiskRun> RunOnSmallDisk(const TempTree& tree, const std::string& rel,
                                           const std::string& options,
                                           const std::function<void(const std::string&)>& fill,
                                           const RunSpec& run);

/// Creates empty files in `dir` until the host refuses one (no inodes left).
void UseUpInodes(const std::string& dir);

}  // namespace fw_test
