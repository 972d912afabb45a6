#include "platform/fault_injection.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "platform/host_calls.h"

namespace dos {
namespace {

struct Fault {
  HostCall kind;
  long nth;      // 1-based call number counted from when the fault was set
  bool onwards;  // "N+": every call from the nth on
  int err;
};

std::vector<Fault> g_faults;
// Counted with atomics: the squeezer's and unsqueezer's output is written from
// a second thread (write behind) while the program's own thread reads.
using Counts = std::array<std::atomic<long>, static_cast<size_t>(HostCall::kCount)>;
Counts g_counts{};
bool g_counting = false;
Counts g_totals{};

void Reset(Counts& counts) {
  for (std::atomic<long>& c : counts) c.store(0, std::memory_order_relaxed);
}
std::string g_count_path;

constexpr const char* kKindNames[] = {"open",   "create", "read",   "write", "close",  "seek",
                                      "unlink", "rename", "mkdir",  "rmdir", "stat",   "readdir",
                                      "chdir",  "xattr",  "statfs", "conin", "conout", "realpath",
                                      "getcwd", "exec",   "diropen"};
static_assert(sizeof(kKindNames) / sizeof(kKindNames[0]) == static_cast<size_t>(HostCall::kCount));

struct ErrnoName {
  const char* name;
  int value;
};
constexpr ErrnoName kErrnoNames[] = {
    {"EROFS", EROFS},           {"ENOMEDIUM", ENOMEDIUM}, {"EMEDIUMTYPE", EMEDIUMTYPE},
    {"EBADMSG", EBADMSG},       {"EUCLEAN", EUCLEAN},     {"EIO", EIO},
    {"ESTALE", ESTALE},         {"ENOTCONN", ENOTCONN},   {"ETIMEDOUT", ETIMEDOUT},
    {"ENOLINK", ENOLINK},       {"ENOSPC", ENOSPC},       {"EDQUOT", EDQUOT},
    {"ENOENT", ENOENT},         {"ENOTDIR", ENOTDIR},     {"EACCES", EACCES},
    {"EPERM", EPERM},           {"EEXIST", EEXIST},       {"EMFILE", EMFILE},
    {"ENXIO", ENXIO},           {"ENODEV", ENODEV},       {"EBUSY", EBUSY},
    {"EPIPE", EPIPE},           {"ENOTSUP", ENOTSUP},     {"ENOTEMPTY", ENOTEMPTY},
    {"EINVAL", EINVAL},         {"EINTR", EINTR},         {"ENOMEM", ENOMEM},
    {"ENOEXEC", ENOEXEC},       {"E2BIG", E2BIG},         {"ECONNABORTED", ECONNABORTED},
    {"ECONNRESET", ECONNRESET}, {"EHOSTDOWN", EHOSTDOWN}, {"EOF", kInjectedEnd},
    {"SIGSTOP", kStopProcess},
};

bool ParseNumber(std::string_view s, long& out) {
  if (s.empty() || s.size() > 9) return false;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

bool ParseOne(std::string_view item, Fault& f) {
  size_t a = item.find(':');
  if (a == std::string_view::npos) return false;
  size_t b = item.find(':', a + 1);
  if (b == std::string_view::npos) return false;
  std::string_view kind = item.substr(0, a), nth = item.substr(a + 1, b - a - 1),
                   err = item.substr(b + 1);
  bool found = false;
  for (size_t i = 0; i < static_cast<size_t>(HostCall::kCount); ++i) {
    if (kind == kKindNames[i]) {
      f.kind = static_cast<HostCall>(i);
      found = true;
    }
  }
  if (!found) return false;
  f.onwards = !nth.empty() && nth.back() == '+';
  if (f.onwards) nth.remove_suffix(1);
  if (!ParseNumber(nth, f.nth) || f.nth < 1) return false;
  for (const ErrnoName& e : kErrnoNames) {
    if (err == e.name) {
      f.err = e.value;
      return true;
    }
  }
  long n = 0;
  if (!ParseNumber(err, n) || n < 1) return false;
  f.err = static_cast<int>(n);
  return true;
}

}  // namespace

// The seam itself is always there, so unit tests can arm it in any build; only
// reading FILEWARD_FAULTS depends on FILEWARD_FAULT_SEAM, so a release binary
// never fails a call because of its environment. Unarmed, a call costs one test
// of an empty vector.
int InjectedFault(HostCall kind) {
  if (g_counting) g_totals[static_cast<size_t>(kind)].fetch_add(1, std::memory_order_relaxed);
  if (g_faults.empty()) return 0;
  const long n = g_counts[static_cast<size_t>(kind)].fetch_add(1, std::memory_order_relaxed) + 1;
  for (const Fault& f : g_faults) {
    if (f.kind == kind && (n == f.nth || (f.onwards && n > f.nth))) {
      if (f.err != kStopProcess) return f.err;
      // The call goes through, once a test that waits for the stop has done
      // what it wanted at this point (sent a signal) and let the program go on.
      host::RaiseSignal(SIGSTOP);
      return 0;
    }
  }
  return 0;
}

void SetFault(HostCall kind, int nth, int err) {
  g_counts[static_cast<size_t>(kind)].store(0, std::memory_order_relaxed);
  g_faults.push_back(Fault{kind, nth, false, err});
}

void ClearFaults() {
  g_faults.clear();
  Reset(g_counts);
}

bool ParseFaults(std::string_view text) {
  std::vector<Fault> parsed;
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    Fault f{};
    if (!ParseOne(item, f)) return false;
    parsed.push_back(f);
    if (comma == std::string_view::npos) break;
    text = text.substr(comma + 1);
    if (text.empty()) return false;  // a trailing comma names no fault
  }
  ClearFaults();
  g_faults = std::move(parsed);
  return true;
}

void StartCountingCalls() {
  g_counting = true;
  Reset(g_totals);
}

long CountedCalls(HostCall kind) {
  return g_counting ? g_totals[static_cast<size_t>(kind)].load(std::memory_order_relaxed) : 0;
}

#ifdef FILEWARD_FAULT_SEAM
namespace {

// Runs at exit; the counts go out outside the seam, so they count no call.
void WriteCallCounts() {
  std::string text;
  for (size_t i = 0; i < static_cast<size_t>(HostCall::kCount); ++i) {
    text += kKindNames[i];
    text += ' ';
    text += std::to_string(g_totals[i].load(std::memory_order_relaxed));
    text += '\n';
  }
  host::WriteWholeFileQuiet(g_count_path, text);
}

}  // namespace
#endif

void LoadFaultsFromEnvironment() {
#ifdef FILEWARD_FAULT_SEAM
  if (const char* text = host::EnvironmentValue("FILEWARD_FAULTS")) ParseFaults(text);
  if (const char* path = host::EnvironmentValue("FILEWARD_FAULT_COUNT");
      path != nullptr && *path != '\0') {
    g_count_path = path;
    StartCountingCalls();
    host::AtExit(WriteCallCounts);
  }
#endif
}

}  // namespace dos
