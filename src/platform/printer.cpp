#include "platform/printer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/critical_error.h"
#include "platform/host_calls.h"

namespace dos {
namespace {

// No DOS error number says "printer not ready" outside a critical error; the
// print command only tells success from failure.
constexpr int kNotReadyError = 5;

std::optional<std::string> g_target;

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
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
    if (sink.pid >= 0) {
      const int status = host::WaitChild(sink.pid);
      if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) result = kNotReadyError;
    }
    if (sink.failed) result = kNotReadyError;
  } else if (sink.fd >= 0 && host::Close(sink.fd) != 0) {
    result = kNotReadyError;
  }
  sink = PrinterSink{};
  return result;
}

}  // namespace dos
