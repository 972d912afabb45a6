#include "harness/live_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

#include "harness/transcript.h"

namespace fw_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void Drain(int& fd, std::string& into) {
  if (fd < 0) return;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    ::close(fd);  // end of output
    fd = -1;
    return;
  }
}

// The process waits for input without end: inside read(2) on descriptor 0, or
// inside poll(2) of one descriptor with no timeout (how the console waits for a
// key; /proc/PID/syscall gives the call number and its arguments). A poll for
// room on a full stdout looks the same, but the caller drains stdout first.
bool WaitsOnStdin(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
  std::string nr, a0, a1, a2;
  f >> nr >> a0 >> a1 >> a2;
  return (nr == "0" && a0 == "0x0") || (nr == "7" && a1 == "0x1" && a2 == "0xffffffff");
}

std::vector<std::string> OpenFds(pid_t pid) {
  std::vector<std::string> fds;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code ec2;
    const auto target = fs::read_symlink(e.path(), ec2);
    std::string what = ec2 ? "?" : target.string();
    if (what.rfind("pipe:", 0) == 0) what = "pipe";  // its inode number differs per run
    fds.push_back(e.path().filename().string() + " -> " + what);
  }
  std::sort(fds.begin(), fds.end());
  return fds;
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

bool EndsAtCommandPrompt(const std::string& out) {
  // An entry line may show a host name between its mark and its ": ".
  static const std::regex kPrompt("(\\) [SM] [ *#D]( [^\n\r]*)?: |No files\\.)$");
  const size_t from = out.size() > 200 ? out.size() - 200 : 0;
  return std::regex_search(out.substr(from), kPrompt);
}

LiveResult RunLive(const LiveSetup& setup, const std::string& binary) {
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  std::vector<std::string> args = {binary.empty() ? std::string(FILEWARD_BINARY) : binary};
  args.insert(args.end(), setup.args.begin(), setup.args.end());
  const pid_t pid = SpawnChild(std::move(args), setup.env, setup.cwd, in[0], out[1], err[1],
                               setup.uid, setup.gid);
  // The parent keeps the read end of the key pipe to see how many keys are left.
  const int peek = in[0];
  int keys_fd = in[1];
  ::close(out[1]);
  ::close(err[1]);
  int out_fd = out[0], err_fd = err[0];
  SetNonBlocking(keys_fd);
  SetNonBlocking(out_fd);
  SetNonBlocking(err_fd);

  LiveResult r;
  const auto deadline = Clock::now() + std::chrono::milliseconds(setup.timeout_ms);
  std::string keys = setup.keys;
  size_t step = 0;  // the next of setup.later_keys
  size_t written = 0;
  bool exited = false;
  int status = 0;
  while (Clock::now() < deadline) {
    if (keys_fd >= 0 && written < keys.size()) {
      const ssize_t n = ::write(keys_fd, keys.data() + written, keys.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
    }
    pollfd p[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    ::poll(p, 2, 2);
    Drain(out_fd, r.out);
    Drain(err_fd, r.err);
    if (::waitpid(pid, &status, WNOHANG | WUNTRACED) == pid) {
      if (WIFSTOPPED(status)) {
        ++r.stops;
        if (setup.on_stop) setup.on_stop(pid);
        ::kill(pid, SIGCONT);
        continue;
      }
      exited = true;
      break;
    }
    int pending = 0;
    if (keys_fd >= 0 && written == keys.size() && ::ioctl(peek, FIONREAD, &pending) == 0 &&
        pending == 0 && WaitsOnStdin(pid)) {
      // Every key is taken and it waits for another: look, then end the input.
      ::usleep(2000);
      Drain(out_fd, r.out);
      if (!WaitsOnStdin(pid)) continue;
      if (step < setup.later_keys.size()) {
        r.out_at_step.push_back(r.out);
        if (setup.between) setup.between(step);
        keys += setup.later_keys[step++];
        continue;
      }
      r.fds = OpenFds(pid);
      if (!WaitsOnStdin(pid)) continue;  // it moved on: look again
      Drain(out_fd, r.out);
      r.out_at_prompt = r.out;
      r.reached_prompt = true;
      ::close(keys_fd);
      keys_fd = -1;
      ::close(peek);
    }
  }
  if (keys_fd >= 0) {
    ::close(keys_fd);
    ::close(peek);
  }
  if (!exited) {
    // The end of the input should have ended it; give it a moment, then kill.
    const auto grace = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < grace && ::waitpid(pid, &status, WNOHANG) != pid) ::usleep(2000);
    if (::waitpid(pid, &status, WNOHANG) == 0) {
      r.timed_out = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
  }
  // What is left in the pipes.
  if (out_fd >= 0) ::fcntl(out_fd, F_SETFL, 0);
  if (err_fd >= 0) ::fcntl(err_fd, F_SETFL, 0);
  while (out_fd >= 0) Drain(out_fd, r.out);
  while (err_fd >= 0) Drain(err_fd, r.err);
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

}  // namespace fw_test
