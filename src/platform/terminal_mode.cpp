// Raw mode and its undoing.
//
// The terminal belongs to the user's shell before and after us, so every way
// out must give it back as it was found: the normal end (the console's exit
// handler, which flushes the screen first), the signals that end a process by
// default, and a stop. The same handlers remove the temporaries of files being
// replaced, so they are installed when a replacement begins even when stdin is
// no terminal. Everything a handler touches is a sig_atomic_t, a termios filled
// in before the handlers were installed or a path in a fixed buffer, and the
// host calls they make (setting the terminal, unlink, signal actions and masks,
// raising a signal) are async-signal-safe.

#include "platform/terminal_mode.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/host_calls.h"
#include "platform/replacement_file.h"

namespace dos {
namespace {

termios g_saved;  // as found at start-up
termios g_raw;    // what the program runs with
volatile sig_atomic_t g_have_saved = 0;
volatile sig_atomic_t g_raw_on = 0;
bool g_guarded = false;  // the ending signals' handlers are in place

// Signals whose default action ends the process: the terminal is restored and
// the temporaries of unfinished replacements removed, then the signal is
// raised again with its default action, so the exit status still tells how the
// program ended.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGSEGV,
                                  SIGABRT, SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP, SIGSYS,
                                  SIGXCPU, SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2};

void SetTerminal(const termios& t) {
  while (host::TerminalSetAttr(STDIN_FILENO, t) == -1 && errno == EINTR) {
  }
}

void SetDisposition(int sig, void (*handler)(int)) {
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  host::SignalAction(sig, &sa, nullptr);
}

// Lets `sig` take its default action now. A handler runs with its signal
// blocked, so it is raised and then unblocked; it is delivered at the unblock.
// Returns the set holding `sig`, for a caller that blocks it again.
sigset_t TakeDefaultAction(int sig) {
  SetDisposition(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  host::RaiseSignal(sig);
  host::SignalMask(SIG_UNBLOCK, &set, nullptr);
  return set;
}

void OnEndingSignal(int sig) {
  const int saved_errno = errno;
  TerminalRestore();
  RemoveTemporariesOnSignal();
  TakeDefaultAction(sig);
  errno = saved_errno;
}

void OnStop(int sig);

// A stop request from outside (the stop key cannot send one in raw mode): give
// the terminal back, stop, and take raw mode again when continued.
void OnStop(int sig) {
  const int saved_errno = errno;
  const bool was_raw = g_raw_on;
  TerminalRestore();
  sigset_t set = TakeDefaultAction(sig);  // the process stops here
  host::SignalMask(SIG_BLOCK, &set, nullptr);
  SetDisposition(sig, OnStop);
  if (was_raw) TerminalResume();
  errno = saved_errno;
}

// Continued after a stop we could not catch (SIGSTOP): the shell may have put
// its own settings back meanwhile.
void OnContinue(int) {
  const int saved_errno = errno;
  if (g_raw_on) SetTerminal(g_raw);
  errno = saved_errno;
}

void InstallHandlers() {
  GuardEndingSignals();
  SetDisposition(SIGTSTP, OnStop);
  SetDisposition(SIGCONT, OnContinue);
}

}  // namespace

bool TerminalEnterRaw() {
  if (g_have_saved) {
    TerminalResume();
    return true;
  }
  if (!host::IsTerminal(STDIN_FILENO)) return false;
  termios t;
  if (host::TerminalGetAttr(STDIN_FILENO, t) != 0) return false;
  g_saved = t;
  g_raw = t;
  g_raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  g_raw.c_oflag &= ~OPOST;
  g_raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  g_raw.c_cc[VMIN] = 1;
  g_raw.c_cc[VTIME] = 0;
  g_have_saved = 1;
  InstallHandlers();
  TerminalResume();
  return true;
}

void TerminalRestore() {
  if (!g_raw_on) return;
  g_raw_on = 0;
  SetTerminal(g_saved);
}

void TerminalResume() {
  if (!g_have_saved || g_raw_on) return;
  SetTerminal(g_raw);
  g_raw_on = 1;
}

bool TerminalIsRaw() { return g_raw_on; }

void GuardEndingSignals() {
  if (g_guarded) return;
  g_guarded = true;
  for (int sig : kEndingSignals) {
    struct sigaction old = {};
    host::SignalAction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // what the parent chose to ignore stays ignored
    SetDisposition(sig, OnEndingSignal);
  }
}

}  // namespace dos
