#pragma once
// The terminal mode of standard input: raw while the program runs, as it was
// found whenever the program is not in charge (a child program, a stop, the
// end). The console is the only user.

namespace dos {

/// Remembers the terminal settings of stdin, installs the handlers that put them
/// back on SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE and the fatal signals
/// (the handler restores, then the signal takes its default action), handles a
/// stop (SIGTSTP: restore, stop; raw again on continuing), and enters raw mode:
/// no canonical input, no echo, no signal keys, no flow control keys, no CR/NL
/// translation on input, no output processing; reads return after one byte.
/// Returns false, doing nothing, when stdin is not a terminal. Idempotent.
/// The normal exit is the caller's to handle (TerminalRestore after its last
/// output).
bool TerminalEnterRaw();

/// Puts the remembered settings back (nothing when raw mode is not on).
/// Async-signal-safe.
void TerminalRestore();

/// Raw mode again after TerminalRestore (nothing when never entered).
void TerminalResume();

/// True while raw mode is on.
bool TerminalIsRaw();

/// Installs the handlers for SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE and the
/// fatal signals whether or not stdin is a terminal (TerminalEnterRaw does so
/// for a terminal): each puts the terminal back when raw, removes the
/// program's temporaries (replacement_file.h), and lets the signal take its
/// default action, so the exit status still tells how the program ended.
/// Signals the parent ignores stay ignored. Idempotent.
void GuardEndingSignals();

}  // namespace dos
