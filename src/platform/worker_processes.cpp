#include "platform/worker_processes.h"

#include <poll.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <vector>

#include "platform/console.h"
#include "platform/host_calls.h"

namespace dos {

namespace {

struct Running {
  int item;
  int pid;
  int fd;  // the read end of the item's pipe; -1 once it reached its end
  std::string bytes;
};

void WriteAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const long n = host::WriteQuiet(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// The worker's side: the item, its bytes into the pipe, its status as the exit
// status. It leaves by _exit: what the program registered for its own end
// (files to tidy, counts to write) is the program's, not the item's.
[[noreturn]] void RunInWorker(const WorkerItems& items, int i, int fd, int parent) {
  host::EndWithParent();
  if (host::ParentProcessId() != parent) host::ExitNow(255);
  std::string bytes;
  const int status = items.work(i, bytes);
  ConsoleFlush();
  WriteAll(fd, bytes);
  host::CloseQuiet(fd);
  host::ExitNow(status & 0xFF);
}

// Starts item `i`: the worker's pid and the read end of its pipe, or nothing
// when the host refuses.
std::optional<Running> Start(const WorkerItems& items, int i) {
  int ends[2];
  if (host::PipeQuiet(ends) != 0) return std::nullopt;
  // Nothing the program has buffered may be written twice.
  ConsoleFlush();
  const int parent = host::ProcessId();
  const int pid = host::ForkQuiet();
  if (pid < 0) {
    host::CloseQuiet(ends[0]);
    host::CloseQuiet(ends[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    host::CloseQuiet(ends[0]);
    RunInWorker(items, i, ends[1], parent);
  }
  host::CloseQuiet(ends[1]);
  return Running{i, pid, ends[0], {}};
}

WorkerResult Reap(Running& r) {
  WorkerResult result;
  result.bytes = std::move(r.bytes);
  // -1 only for a pid that is no child of ours (any more): its status is
  // unknown, so the item is lost, never taken as done.
  const int status = host::WaitChild(r.pid);
  if (status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) != 255) {
    result.status = WEXITSTATUS(status);
  } else {
    result.lost = true;
  }
  return result;
}

}  // namespace

int ProcessorCount() { return host::AvailableProcessors(); }

namespace {

// SIGCHLD at its default action while workers run: a program started with it
// ignored (a parent may leave it so, and exec keeps it) would have every
// worker's status thrown away before it is waited for.
class ChildStatusKept {
 public:
  ChildStatusKept() {
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    saved_ = host::SignalAction(SIGCHLD, &dfl, &old_) == 0;
  }
  ~ChildStatusKept() {
    if (saved_) host::SignalAction(SIGCHLD, &old_, nullptr);
  }
  ChildStatusKept(const ChildStatusKept&) = delete;
  ChildStatusKept& operator=(const ChildStatusKept&) = delete;

 private:
  struct sigaction old_ = {};
  bool saved_ = false;
};

}  // namespace

void RunWorkerItems(const WorkerItems& items) {
  const ChildStatusKept kept;
  std::vector<std::optional<WorkerResult>> results(static_cast<size_t>(items.count));
  std::vector<Running> running;
  int next = 0;       // the next item to start
  int next_take = 0;  // the next item whose result is taken
  int prepared = 0;   // items prepared so far
  bool stopped = false;
  const int workers = items.workers < 1 ? 1 : items.workers;
  auto blocked = [&](int i) {
    if (!items.must_follow) return false;
    for (const Running& r : running)
      if (r.item < i && items.must_follow(i, r.item)) return true;
    return false;
  };
  for (;;) {
    // Results in the order of the items.
    while (next_take < next && results[static_cast<size_t>(next_take)]) {
      if (!items.take(next_take, *results[static_cast<size_t>(next_take)])) stopped = true;
      results[static_cast<size_t>(next_take)].reset();
      ++next_take;
    }
    while (!stopped && next < items.count && static_cast<int>(running.size()) < workers) {
      // Prepared once, before it is known whether it must wait.
      if (prepared == next) {
        if (items.prepare) items.prepare(next);
        ++prepared;
      }
      if (blocked(next)) break;
      std::optional<Running> r = Start(items, next);
      if (!r) {
        if (!running.empty()) break;  // again once a worker has ended
        WorkerResult result;
        result.status = items.work(next, result.bytes);
        results[static_cast<size_t>(next++)] = std::move(result);
        break;
      }
      running.push_back(std::move(*r));
      ++next;
    }
    if (running.empty()) {
      if (next_take == next && (stopped || next == items.count)) return;
      continue;  // an item ran in the program itself: take it
    }
    std::vector<pollfd> fds;
    for (const Running& r : running) fds.push_back({r.fd, POLLIN, 0});
    if (host::PollMany(fds.data(), static_cast<unsigned>(fds.size()), -1) < 0 && errno != EINTR)
      return;
    for (size_t k = running.size(); k-- > 0;) {
      if (fds[k].revents == 0) continue;
      Running& r = running[k];
      char buf[65536];
      const long n = host::ReadQuiet(r.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        r.bytes.append(buf, static_cast<size_t>(n));
        continue;
      }
      host::CloseQuiet(r.fd);
      results[static_cast<size_t>(r.item)] = Reap(r);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
}

}  // namespace dos
