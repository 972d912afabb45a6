/*
 * Sets up and inspects files in a test's tree by paths relative to its root, and runs the program
 * while looking at the files it holds open. The readers give an empty value when the host refuses,
 * while a refused call in a setter throws, so a test does not go on with a half-made tree.
 * CheckFiles compares entries through those readers. RunAndProbeDescriptors talks to the child
 * over two pipes in a fixed order: first keys, wait, probe, last keys, drain, reap.
 */
#include "harness/file_checks.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "harness/mount_namespace.h"

namespace fw_test {
namespace fs = std::filesystem;

std::optional<std::string> HostFile(const TempTree& tree, const std::string& path) {
  std::ifstream f(tree.root() + "/" + path, std::ios::binary);
  if (!f) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Describes a symbolic link itself, so a dangling link counts as present; HostFile follows links
// instead.
std::optional<struct stat> HostLstat(const TempTree& tree, const std::string& path) {
  struct stat st;
  if (::lstat((tree.root() + "/" + path).c_str(), &st) != 0) return std::nullopt;
  return st;
}

std::string HostDosAttrib(const TempTree& tree, const std::string& path) {
  char buf[64];
  const ssize_t n =
      ::lgetxattr((tree.root() + "/" + path).c_str(), "user.DOSATTRIB", buf, sizeof buf);
  // A missing attribute, an empty one and one longer than the buffer all give "".
  if (n <= 0) return "";
  std::string v(buf, static_cast<size_t>(n));
  // Keeps the text before the first NUL: the bytes "0x20", NUL, NUL give "0x20". Without a NUL,
  // find gives npos and the whole value stays.
  return v.substr(0, v.find('\0'));
}

void MakeSymlink(const TempTree& tree, const std::string& target, const std::string& path) {
  if (::symlink(target.c_str(), (tree.root() + "/" + path).c_str()) != 0)
    throw std::runtime_error("symlink " + path);
}

void MakeHardLink(const TempTree& tree, const std::string& existing, const std::string& path) {
  if (::link((tree.root() + "/" + existing).c_str(), (tree.root() + "/" + path).c_str()) != 0)
    throw std::runtime_error("link " + path);
}

void SetMode(const TempTree& tree, const std::string& path, unsigned mode) {
  if (::chmod((tree.root() + "/" + path).c_str(), mode) != 0)
    throw std::runtime_error("chmod " + path);
}

void SetMtime(const TempTree& tree, const std::string& path, const std::string& mtime) {
  const int64_t t = UtcSeconds(mtime);
  // Access and modification time get the same whole second.
  const timespec times[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
  if (::utimensat(AT_FDCWD, (tree.root() + "/" + path).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    throw std::runtime_error("utimensat " + path);
}

void CheckFiles(const TempTree& tree, const std::vector<FileCheck>& checks) {
  for (const FileCheck& c : checks) {
    SCOPED_TRACE(c.path);
    const auto st = HostLstat(tree, c.path);
    const bool expected = c.exists && c.kind != FileCheck::kAbsent;
    EXPECT_EQ(st.has_value(), expected);
    // A wrong presence has already failed above; the checks below need an entry that is there and
    // should be.
    if (!st || !expected) continue;
    if (c.kind == FileCheck::kFile) {
      EXPECT_TRUE(S_ISREG(st->st_mode));
    }
    if (c.kind == FileCheck::kDirectory) {
      EXPECT_TRUE(S_ISDIR(st->st_mode));
    }
    if (c.owner_write) {
      EXPECT_EQ((st->st_mode & S_IWUSR) != 0, *c.owner_write);
    }
    if (c.content) {
      const auto got = HostFile(tree, c.path);
      EXPECT_TRUE(got.has_value());
      if (got) {
        EXPECT_EQ(got->size(), c.content->size());
        // Compared as a bool, so a mismatch does not print the contents.
        EXPECT_TRUE(*got == *c.content);
      }
    }
    if (c.is_dir) {
      EXPECT_EQ(S_ISDIR(st->st_mode), *c.is_dir);
    }
    if (c.is_link) {
      EXPECT_EQ(S_ISLNK(st->st_mode), *c.is_link);
    }
    if (c.mode) {
      // The mask drops the file type: 0100644 becomes 0644.
      EXPECT_EQ(st->st_mode & 07777, *c.mode);
    }
    if (c.mtime) {
      EXPECT_EQ(static_cast<int64_t>(st->st_mtime), UtcSeconds(*c.mtime));
    }
    if (c.dos_attrib) {
      EXPECT_EQ(HostDosAttrib(tree, c.path), *c.dos_attrib);
    }
    if (c.written_now) {
      EXPECT_LT(std::llabs(static_cast<long long>(std::time(nullptr) - st->st_mtime)), 600);
    }
  }
}

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads what is there within `ms` milliseconds; false at the end of the output.
bool ReadSome(int fd, std::string& into, int ms) {
  pollfd p{fd, POLLIN, 0};
  // A timeout or a poll error counts as still open; the caller's deadline is what ends the
  // waiting.
  if (::poll(&p, 1, ms) <= 0) return true;
  char buf[65536];
  const ssize_t r = ::read(fd, buf, sizeof buf);
  if (r > 0) into.append(buf, static_cast<size_t>(r));
  return r > 0 || (r < 0 && errno == EINTR);
}

}  // namespace

ProbedRun RunAndProbeDescriptors(const TempTree& tree, const RunSpec& run,
                                 const std::string& wait_for, const std::string& last_keys) {
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
  // The child's pipe ends are closed here right afterwards: while this process held out[1], read
  // would never report the end of the output.
  const pid_t pid = StartFileward(tree, run, in[0], out[1], out[1]);
  ::close(in[0]);
  ::close(out[1]);
  ProbedRun probe;
  if (::write(in[1], run.keys.data(), run.keys.size()) < 0) throw std::runtime_error("write");
  // One deadline serves both loops: with 10 seconds, a wait of 7 leaves 3 for draining.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(run.timeout_seconds);
  bool open = true;
  // The output must end with wait_for, not merely contain it, so the probe happens at that point
  // of the run.
  while (open && !EndsWith(probe.result.out, wait_for) &&
         std::chrono::steady_clock::now() < deadline) {
    open = ReadSome(out[0], probe.result.out, 100);
  }
  probe.reached = EndsWith(probe.result.out, wait_for);
  if (probe.reached) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      const auto target = fs::read_symlink(e.path(), ec);
      // Targets outside the tree, such as pipes, are passed over, as is a descriptor whose link
      // can't be read.
      if (!ec && target.string().rfind(tree.root(), 0) == 0) probe.open_in_tree.push_back(target);
    }
  }
  // Sent even when wait_for never came; SIGPIPE is ignored, so an ended child makes this write
  // fail instead of killing the test.
  if (::write(in[1], last_keys.data(), last_keys.size()) < 0) {
    // the program may have ended already
  }
  ::close(in[1]);
  while (open && std::chrono::steady_clock::now() < deadline)
    open = ReadSome(out[0], probe.result.out, 100);
  ::close(out[0]);
  // Still open means the deadline passed before the end of the output; without the kill, waitpid
  // could block for good. A killed child gives exit code -1.
  if (open) ::kill(pid, SIGKILL);
  probe.result.timed_out = open;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  probe.result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return probe;
}

bool CanMountTmpfs() { return WhyNoPrivateMounts().empty(); }

void CheckOutputLeftByAFullDisk(const std::string& path, const std::optional<std::string>& older,
                                bool part_kept, const std::string& complete) {
  std::ifstream f(path, std::ios::binary);
  const std::string got(std::istreambuf_iterator<char>(f), {});
  if (older) {
    EXPECT_EQ(got, *older) << "the older file stays whole";
  } else if (part_kept) {
    // Reading through the buffer iterators leaves the stream's state alone, so it still tells
    // whether the open succeeded.
    EXPECT_TRUE(static_cast<bool>(f)) << "the part written is kept";
    EXPECT_LT(got.size(), complete.size());
    // With "abcdef" complete, a kept "abc" passes: 3 is below 6 and the first 3 bytes agree. An
    // empty file passes too.
    EXPECT_EQ(complete.compare(0, got.size(), got), 0) << "the part is the start of the output";
  } else {
    EXPECT_FALSE(static_cast<bool>(f)) << "the partly written output is deleted";
  }
}

}  // namespace fw_test
