#pragma once
// What transcripts of commands that change the disk need: fixtures finished
// with links, exec bits and times, checks of host entries afterwards (content,
// kind, mode, attribute bits, time), and a run that looks at the descriptors
// the program holds while it waits for a key.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/transcript.h"

namespace fw_test {

/// Host file content (links followed), or nullopt when it cannot be read.
std::optional<std::string> HostFile(const TempTree& tree, const std::string& path);

/// One host entry as lstat(2) sees it; nullopt when there is none.
std::optional<struct stat> HostLstat(const TempTree& tree, const std::string& path);

/// The user.DOSATTRIB value of the entry ("0x20"), or "" when it has none.
std::string HostDosAttrib(const TempTree& tree, const std::string& path);

/// Makes `path` a symbolic link to `target` (taken as written).
void MakeSymlink(const TempTree& tree, const std::string& target, const std::string& path);

/// Makes `path` a second hard link of `existing`.
void MakeHardLink(const TempTree& tree, const std::string& existing, const std::string& path);

/// Sets the host permission bits of an entry (an exec bit, say).
void SetMode(const TempTree& tree, const std::string& path, unsigned mode);

/// Sets the modification time of an entry (not following a link), "YYYY-MM-DD
/// HH:MM:SS" UTC: a setup that adds links puts its directory's time back.
void SetMtime(const TempTree& tree, const std::string& path, const std::string& mtime);

/// What a check expects of one host entry after a run. Fields left at their
/// defaults are not looked at; an entry that must not exist is
/// `{.path = ..., .exists = false}`, one whose bytes are known
/// `{.path = ..., .content = ...}`.
struct FileCheck {
  enum Kind { kAny, kAbsent, kFile, kDirectory };
  std::string path;                         // relative to the tree root
  Kind kind = kAny;                         // kAbsent: as exists = false
  bool exists = true;                       // false: nothing of that name (not even a link)
  std::optional<std::string> content{};     // file bytes (links followed)
  std::optional<bool> is_dir{};             // a directory (not a link to one)
  std::optional<bool> is_link{};            // a symbolic link
  std::optional<unsigned> mode{};           // permission bits (07777)
  std::optional<std::string> dos_attrib{};  // user.DOSATTRIB text ("" for none)
  std::optional<bool> owner_write{};        // the owner write permission bit
  std::optional<std::string> mtime{};       // "YYYY-MM-DD HH:MM:SS" UTC, to the second
  bool written_now = false;                 // mtime within the last ten minutes
};

/// Checks each entry; every failure names the entry.
void CheckFiles(const TempTree& tree, const std::vector<FileCheck>& checks);

/// A command run until the disk it writes to is full.
struct FullDiskCase {
  const char* what;
  std::string keys;
  std::string output;   // under the drive's OUT directory
  const char* message;  // what the program says when the disk is full
  bool part_kept;       // the part written stays (else it is deleted)
};

/// What a command that met a full disk leaves of its output, the host file
/// `path`: the older file whole when one stood there (`older` its contents),
/// else, when the command keeps its part, a true beginning of `complete`
/// shorter than it, else nothing.
void CheckOutputLeftByAFullDisk(const std::string& path, const std::optional<std::string>& older,
                                bool part_kept, const std::string& complete);

/// The result of a run that stopped once on the way.
struct ProbedRun {
  RunResult result;
  bool reached = false;                   // the output reached `wait_for`
  std::vector<std::string> open_in_tree;  // targets of the program's descriptors inside the tree
};

/// Runs the binary with `run.keys` on stdin, keeps stdin open until the output
/// ends with `wait_for` (the program then waits for a key), lists what the
/// program's descriptors refer to inside the tree, then types `last_keys` and
/// closes stdin.
ProbedRun RunAndProbeDescriptors(const TempTree& tree, const RunSpec& run,
                                 const std::string& wait_for, const std::string& last_keys = "X");

/// True when a tmpfs can be mounted in a private mount namespace here (see
/// WhyNoPrivateMounts).
bool CanMountTmpfs();

}  // namespace fw_test
