#include "platform/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/critical_error.h"
#include "platform/host_calls.h"

namespace dos {
namespace {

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
    if (::access(candidate.c_str(), X_OK) == 0) return true;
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
    return 5;
  }
  if (target[0] == '|') {
    FILE* pipe = host::OpenPipe(target.substr(1));
    if (!pipe) return CheckHostError(errno, HostOpKind::kPrinter);
    sink.pipe = pipe;
    sink.fd = fileno(pipe);
    return 0;
  }
  int fd = host::Open(target, O_WRONLY | O_APPEND | O_CREAT, 0666, false, false);
  if (fd < 0) return CheckHostError(errno, HostOpKind::kPrinter);
  sink.fd = fd;
  return 0;
}

int WritePrinter(PrinterSink& sink, const void* buf, unsigned count) {
  const char* p = static_cast<const char*>(buf);
  unsigned done = 0;
  while (done < count) {
    long n = sink.pipe ? host::WritePipe(sink.fd, p + done, count - done)
                       : host::Write(sink.fd, p + done, count - done);
    if (n <= 0) {
      if (n == 0) errno = EIO;
      // Every printer failure is a device failure: not ready, or out of paper.
      CheckHostError(errno, HostOpKind::kPrinter);
      throw CriticalError{kNotReady};
    }
    done += static_cast<unsigned>(n);
  }
  return static_cast<int>(count);
}

void ClosePrinter(PrinterSink& sink) {
  if (sink.pipe)
    host::ClosePipe(sink.pipe);
  else if (sink.fd >= 0)
    host::Close(sink.fd);
  sink = PrinterSink{};
}

}  // namespace dos
