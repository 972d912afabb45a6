/*
 * Builds fixture trees on disk, runs child processes with piped standard streams and compares the
 * bytes they write. RunFileward starts the binary through StartFileward and SpawnChild; Pump then
 * feeds keys and collects output until the output streams end or the deadline passes, and WaitFor
 * reaps the child. RunWithConsole forks without an exec and uses the same Pump and WaitFor.
 * Failures to set a run up are thrown, while a timeout is reported in the result.
 */
#include "harness/transcript.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "platform/console.h"

namespace fw_test {
namespace fs = std::filesystem;

int64_t UtcSeconds(const std::string& text) {
  std::tm tm{};
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6)
    throw std::runtime_error("bad fixture time: " + text);
  // struct tm counts years from 1900 and months from 0, so 1990-06 becomes year 90, month 5.
  // timegm reads the fields as UTC, whatever time zone the test runs in.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return timegm(&tm);
}

namespace {

void SetTime(const std::string& path, const std::string& mtime) {
  const int64_t t = UtcSeconds(mtime);
  timeval times[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
  if (utimes(path.c_str(), times) != 0) throw std::runtime_error("utimes " + path);
}

void WriteFile(const std::string& path, const std::string& content, uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("create " + path);
  if (!content.empty() &&
      ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
    throw std::runtime_error("write " + path);
  // This only ever extends: 5 bytes of content with a size of 100 gives 95 zero bytes after the
  // content, and a size at or below the content's length changes nothing.
  if (size > content.size() && ::ftruncate(fd, static_cast<off_t>(size)) != 0)
    throw std::runtime_error("truncate " + path);
  ::close(fd);
}

}  // namespace

TempTree::TempTree(const Fixture& fixture) {
  std::vector<std::pair<std::string, const FixtureEntry*>> dirs;
  for (const FixtureEntry& e : fixture) {
    const bool is_dir = !e.path.empty() && e.path.back() == '/';
    const std::string path = root() + "/" + (is_dir ? e.path.substr(0, e.path.size() - 1) : e.path);
    fs::create_directories(fs::path(path).parent_path());
    if (is_dir) {
      fs::create_directories(path);
      dirs.push_back({path, &e});
    } else {
      WriteFile(path, e.content, e.size);
      SetTime(path, e.mtime);
    }
    if (e.dos_attr >= 0) {
      char value[16];
      // The + 1 takes the terminating NUL into the stored value, so 0x21 is kept as five bytes.
      const int n = std::snprintf(value, sizeof value, "0x%x", e.dos_attr) + 1;
      if (setxattr(path.c_str(), "user.DOSATTRIB", value, n, 0) != 0)
        throw std::runtime_error("setxattr " + path + ": " + std::strerror(errno));
    }
    // Comes after the attribute, which a user other than root cannot set on a file without write
    // permission. For the same reason a read-only directory has to follow its contents in the
    // fixture.
    if (e.read_only) ::chmod(path.c_str(), is_dir ? 0555 : 0444);
  }
  // Directories last and deepest first, so that making their contents does not
  // move their times again; the root gets the default time.
  std::sort(dirs.begin(), dirs.end(),
            [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  // Length serves as depth here, because a directory's path is longer than its parent's.
  for (const auto& [path, e] : dirs) SetTime(path, e->mtime);
  SetTime(root(), FixtureEntry{}.mtime);
}

void TempTree::AddNumberedFiles(const std::string& dir, const std::string& prefix,
                                const std::string& ext, int count, const std::string& mtime) const {
  const std::string base = root() + (dir.empty() ? "" : "/" + dir);
  fs::create_directories(base);
  for (int i = 1; i <= count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%04d.%s", prefix.c_str(), i, ext.c_str());
    const std::string path = base + "/" + name;
    WriteFile(path, "", 0);
    SetTime(path, mtime);
  }
  // Creating the files moved the directory's time. It gets the default time, not `mtime`, which
  // applies to the files.
  SetTime(base, FixtureEntry{}.mtime);
}

namespace {

// Writes `input` to `in_fd` while reading out_fd and err_fd to their ends,
// within the deadline; each of `later` is written once its text has appeared in
// the output (in order), and in_fd is closed when everything is written.
// Returns false on timeout.
bool Pump(int in_fd, const std::string& input, const std::vector<KeysWhen>& later, int out_fd,
          int err_fd, std::string& out, std::string& err, int timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  // pending holds every key released so far and written counts the bytes of it already sent; input
  // is finished when the two meet and no step is left.
  std::string pending = input;
  size_t written = 0;
  size_t next_step = 0;
  size_t search_from = 0;
  auto take_steps = [&] {
    while (next_step < later.size()) {
      const size_t at = out.find(later[next_step].after, search_from);
      if (at == std::string::npos) return;
      // The next search starts behind this match, so two steps that wait for the same prompt need
      // it to appear twice.
      search_from = at + later[next_step].after.size();
      pending += later[next_step++].keys;
    }
  };
  auto all_written = [&] { return written == pending.size() && next_step == later.size(); };
  // With nothing to send, stdin is closed before the loop; the child still reads whatever the
  // caller put into the pipe, then sees end of file.
  if (all_written()) {
    ::close(in_fd);
    in_fd = -1;
  }
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    int idx_in = -1, idx_out = -1, idx_err = -1;
    // stdin is polled only while bytes are waiting to go. A pipe with room is always writable, so
    // polling it while a later step waits for output would keep the loop spinning.
    if (in_fd >= 0 && written < pending.size()) idx_in = n, fds[n++] = {in_fd, POLLOUT, 0};
    if (out_fd >= 0) idx_out = n, fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) idx_err = n, fds[n++] = {err_fd, POLLIN, 0};
    // The time left is worked out anew on each round, so a child that keeps writing cannot push
    // the deadline back.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    if (::poll(fds, n, static_cast<int>(left)) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (idx_in >= 0 && fds[idx_in].revents) {
      const ssize_t w = ::write(in_fd, pending.data() + written, pending.size() - written);
      if (w > 0) written += static_cast<size_t>(w);
      // After a failed write no more keys can be delivered. Dropping the remaining steps and bytes
      // makes all_written true, so stdin is closed below while output is still collected. The
      // callers ignore SIGPIPE, which is why a child that has gone shows up here as an error
      // instead of ending the test.
      if (w < 0) next_step = later.size(), pending.resize(written);
    }
    auto drain = [](int& fd, std::string& into) {
      char buf[65536];
      const ssize_t r = ::read(fd, buf, sizeof buf);
      if (r > 0) {
        into.append(buf, static_cast<size_t>(r));
      } else if (r == 0 || errno != EINTR) {
        ::close(fd);
        fd = -1;
      }
    };
    if (idx_out >= 0 && fds[idx_out].revents) drain(out_fd, out);
    if (idx_err >= 0 && fds[idx_err].revents) drain(err_fd, err);
    // Runs after the reads, so keys released by this round's output are ready for the next poll.
    take_steps();
    if (in_fd >= 0 && all_written()) {
      ::close(in_fd);
      in_fd = -1;
    }
  }
  // Still open when the output ended before all keys were sent or a step's text appeared.
  if (in_fd >= 0) ::close(in_fd);
  return true;
}

// Gives the exit status, or -1 for a child ended by a signal, which includes the SIGKILL sent
// here.
int WaitFor(pid_t pid, bool kill_first) {
  if (kill_first) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // pos moves past the inserted text, so a replacement that itself contains `from` is not expanded
  // again.
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
    text.replace(pos, from.size(), to);
  return text;
}

}  // namespace

pid_t StartFileward(const TempTree& tree, const RunSpec& run, int in, int out, int err) {
  // No PATH unless the run gives one: the host's directories lie on no drive of
  // the tree, and each would be noted on stderr at start-up.
  std::vector<std::string> env = {"TZ=UTC", "FILEWARD_CHARSET=auto",
                                  "FILEWARD_DRIVES=" + Replace(run.drives, "{root}", tree.root())};
  if (!run.faults.empty()) env.push_back("FILEWARD_FAULTS=" + run.faults);
  // Names are matched together with their '=', so TZ would not also remove a setting called TZDIR.
  for (const auto& name : run.unset)
    std::erase_if(env, [&](const std::string& d) { return d.starts_with(name + "="); });
  for (const auto& e : run.env) {
    // A setting of the run replaces the default of the same name.
    std::string setting = Replace(e, "{root}", tree.root());
    const std::string prefix = setting.substr(0, setting.find('=') + 1);
    std::erase_if(env, [&](const std::string& d) { return d.starts_with(prefix); });
    env.push_back(std::move(setting));
  }
  std::vector<std::string> args = {FILEWARD_BINARY};
  for (const auto& a : run.args) args.push_back(Replace(a, "{root}", tree.root()));
  const std::string cwd = tree.root() + (run.cwd.empty() ? "" : "/" + run.cwd);
  return SpawnChild(std::move(args), std::move(env), cwd, in, out, err);
}

pid_t SpawnChild(std::vector<std::string> args, std::vector<std::string> env,
                 const std::string& cwd, int in, int out, int err, uid_t uid, gid_t gid) {
  // The pointer arrays are filled before the fork and point into the by-value strings, which must
  // stay unchanged until the exec. A child forked from a threaded process should not allocate
  // memory, as another thread may have held the allocator's lock.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // Only the three standard descriptors go over: the test's other threads may
    // hold files open at the moment of the fork.
    ::close_range(3, ~0U, 0);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) _exit(126);
    if (uid != 0) {
      // The order matters: once setuid has given up root, the process may no longer change its
      // groups.
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) _exit(125);
    }
    ::execve(argv[0], argv.data(), envp.data());
    // _exit skips the exit handlers and stdio buffers that the child copied from the test.
    _exit(127);
  }
  return pid;
}

RunResult RunFileward(const TempTree& tree, const RunSpec& run) {
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
  // The parent then closes its copies of the child's ends. While it held a write end of out or
  // err, that pipe would never reach end of file and Pump would wait until its deadline.
  const pid_t pid = StartFileward(tree, run, in[0], out[1], err[1]);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  RunResult result;
  result.timed_out = !Pump(in[1], run.keys, run.keys_when, out[0], err[0], result.out, result.err,
                           run.timeout_seconds);
  // A child that timed out is killed first, since waiting for it could block forever.
  result.exit_code = WaitFor(pid, result.timed_out);
  return result;
}

RunResult RunWithConsole(const std::string& keys, const std::function<void()>& body) {
  ::signal(SIGPIPE, SIG_IGN);
  // Text still buffered at the fork would be copied into the child and could be written again,
  // into the captured output.
  std::fflush(nullptr);
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
  // Keys that fit the pipe are there before the child starts, so a key test
  // at its first step sees them however the two processes are scheduled.
  std::string later = keys;
  // An empty pipe takes this much without blocking; longer keys are left to Pump, which reads
  // output while it writes.
  if (keys.size() <= 4096 &&
      ::write(in[1], keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()))
    later.clear();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    // The child's own copy of in[1] has to go as well, or its stdin would never reach end of file.
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
    dos::ConsoleInit();
    body();
    // Needed because _exit runs no cleanup that could write out held text.
    dos::ConsoleFlush();
    _exit(0);
  }
  ::close(in[0]);
  ::close(out[1]);
  RunResult result;
  // The -1 tells Pump that there is no stderr pipe: the child keeps the test's stderr and
  // result.err stays empty.
  result.timed_out = !Pump(in[1], later, {}, out[0], -1, result.out, result.err, 20);
  result.exit_code = WaitFor(pid, result.timed_out);
  return result;
}

void ChildPrintf(const char* format, ...) {
  dos::ConsoleFlush();
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  // Flushed at once, so that console output written later cannot overtake this text and _exit
  // cannot lose it.
  std::fflush(stdout);
}

std::string Visible(const std::string& bytes) {
  std::string v;
  // Taken as unsigned, so that a byte such as 0xE9 shows as \xE9 and not as a negative number.
  for (unsigned char c : bytes) {
    switch (c) {
      case '\n':
        v += "\\n\n";
        break;  // break the shown text where the output does
      case '\r':
        v += "\\r";
        break;
      case '\a':
        v += "\\a";
        break;
      case '\b':
        v += "\\b";
        break;
      case '\\':
        // Doubled, so that a backslash in the output cannot be mistaken for the start of an
        // escape.
        v += "\\\\";
        break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          v += hex;
        } else {
          v += static_cast<char>(c);
        }
    }
  }
  return v;
}

::testing::AssertionResult SameOutput(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  // Keeps up to 60 bytes of context: a difference at byte 100 shows both texts from byte 40, one
  // at byte 30 from the start.
  const size_t from = at > 60 ? at - 60 : 0;
  return ::testing::AssertionFailure()
         << "outputs differ at byte " << at << "\n--- expected (from byte " << from << "):\n"
         << Visible(expected.substr(from)) << "\n--- actual (from byte " << from << "):\n"
         << Visible(actual.substr(from)) << "\n--- end";
}

}  // namespace fw_test
