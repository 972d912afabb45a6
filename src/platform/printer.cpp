#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/critical_error.h"
#include "platform/dos_error.h"
#include "platform/host_calls.h"

namespace dos {
namespace {

// No DOS error number says "printer not ready" outside a critical error; the
// print command only tells success from failure.
constexpr int kNotReadyError = kErrAccessDenied;

std::optional<std::string> g_target;

// Print commands that outlived their wait, until they end and are reaped.
std::vector<int> g_left_running;

// Where the kernel cannot tell the end of a child through a descriptor, the
// wait looks again after this long.
constexpr int kLookAgainMs = 20;

using Clock = std::chrono::steady_clock;

int WaitLimitMs() {
#ifdef FILEWARD_FAULT_SEAM
  if (const char* text = host::EnvironmentValue("FILEWARD_PRINT_WAIT_MS")) {
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && ms >= 0 && ms <= 3600000) return static_cast<int>(ms);
  }
#endif
  return kPrintCommandWaitMs;
}

// Reaps every left print command that has ended since; what they ended with
// is of no use any more, the print command said its failure long ago.
void ReapLeftRunning() {
  std::erase_if(g_left_running, [](int pid) {
    int status = 0;
    return host::ReapChild(pid, status) != 0;
  });
}

void LeaveRunning(int pid) {
  static const bool registered = host::AtExit(ReapLeftRunning);
  (void)registered;
  g_left_running.push_back(pid);
}

// Waits for the print command `pid` to end, within the limit and until ESC.
// True with its wait status (-1 when it cannot be had) once it has ended.
bool AwaitPrintCommand(int pid, int& status) {
  const int handle = host::OpenChildHandle(pid);
  const Clock::time_point start = host::MonotonicNow();
  const int limit = WaitLimitMs();
  bool ended = false;
  for (;;) {
    const int reaped = host::ReapChild(pid, status);
    if (reaped != 0) {
      if (reaped < 0) status = -1;
      ended = true;
      break;
    }
    const int elapsed = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(host::MonotonicNow() - start)
            .count());
    if (elapsed >= limit) break;
    int slice = limit - elapsed;
    if (handle < 0) slice = std::min(slice, kLookAgainMs);
    if (elapsed < kPrintCommandKeyGraceMs) {
      pollfd child = {handle, POLLIN, 0};
      host::PollMany(&child, handle < 0 ? 0 : 1,
                     std::min(slice, kPrintCommandKeyGraceMs - elapsed));
    } else if (ConsoleWaitUnlessEscape(handle, slice) == WaitEnd::kEscape) {
      break;
    }
  }
  if (handle >= 0) host::CloseChildHandle(handle);
  return ended;
}

bool OnPath(const char* program) {
  const char* path = host::EnvironmentValue("PATH");
  if (!path) return false;
  std::string_view rest = path;
  for (;;) {
    const size_t end = rest.find(':');
    const std::string_view dir = rest.substr(0, end);
    std::string candidate(dir.empty() ? std::string_view(".") : dir);
    candidate += '/';
    candidate += program;
    if (host::Access(candidate, X_OK) == 0) return true;
    if (end == std::string_view::npos) return false;
    rest.remove_prefix(end + 1);
  }
}

}  // namespace

void SetPrinterTarget(std::optional<std::string> target) { g_target = std::move(target); }

int OpenPrinter(PrinterSink& sink) {
  ReapLeftRunning();
  std::string target;
  if (g_target && !g_target->empty()) {
    target = *g_target;
  } else if (OnPath("lp")) {
    target = "|lp";
  } else {
    return kNotReadyError;
  }
  if (target[0] == '|') {
    sink.command = target.substr(1);
    return 0;
  }
  int fd = host::Open(target, O_WRONLY | O_APPEND | O_CREAT, 0666, false, false);
  if (fd < 0) return CheckHostError(errno, HostOpKind::kPrinter);
  sink.fd = fd;
  return 0;
}

int WritePrinter(PrinterSink& sink, const void* buf, unsigned count) {
  if (sink.failed) return kNotReadyError;
  const bool piped = !sink.command.empty();
  if (piped && sink.pid < 0) {
    sink.fd = host::SpawnPipeWriter(sink.command, sink.pid);
    if (sink.fd < 0) {
      sink.failed = true;
      return kNotReadyError;
    }
  }
  const char* p = static_cast<const char*>(buf);
  unsigned done = 0;
  while (done < count) {
    long n = piped ? host::WritePipe(sink.fd, p + done, count - done)
                   : host::Write(sink.fd, p + done, count - done);
    if (n <= 0) {
      if (n == 0) errno = EIO;
      // A command that stopped reading has ended or is about to: the pages
      // are not printed, and its status will say why.
      if (piped && errno == EPIPE) {
        sink.failed = true;
        return kNotReadyError;
      }
      // Every other printer failure is a device failure: not ready, or out of
      // paper.
      CheckHostError(errno, HostOpKind::kPrinter);
      throw CriticalError{kNotReady};
    }
    done += static_cast<unsigned>(n);
  }
  return 0;
}

int ClosePrinter(PrinterSink& sink) {
  int result = 0;
  if (!sink.command.empty()) {
    if (sink.fd >= 0) host::Close(sink.fd);
    int status = 0;
    if (sink.pid >= 0 && !AwaitPrintCommand(sink.pid, status)) {
      LeaveRunning(sink.pid);
      result = kNotReadyError;
    } else if (sink.pid >= 0 && (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
      result = kNotReadyError;
    }
    if (sink.failed) result = kNotReadyError;
  } else if (sink.fd >= 0 && host::Close(sink.fd) != 0) {
    result = kNotReadyError;
  }
  sink = PrinterSink{};
  ReapLeftRunning();
  return result;
}

}  // namespace dos
