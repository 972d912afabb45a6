#pragma once
// EXEC (4Bh AL=0) and the child's return code (4Dh).
// The program's DOS name is resolved to a host file. A host executable (exec bit,
// ELF or "#!") runs directly with the tail split into words at blanks and tabs.
// A POSIX shell (sh, bash, dash, ksh, zsh) given a tail that starts with "/c "
// runs the batch file named next as a script, with the rest as its parameters.
// Any other file runs through FILEWARD_DOSRUN when set (the runner's words, the
// program's host path, the tail's words), otherwise it cannot be started. The
// child gets the host environment, the standard streams and the current
// directory of the current drive; the terminal leaves raw mode for it, and
// output is flushed first.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/parse_filename.h"

namespace dos {

/// The most characters a command tail holds (DOS's 128-byte tail less its
/// length byte and carriage return).
constexpr size_t kMaxTail = 126;

/// What EXEC hands the child besides its name: the command tail as DOS keeps it
/// (length byte, text, carriage return) and the two default FCBs, filled from
/// the tail by 29h with leading separators skipped, the second parse starting
/// where the first stopped.
struct ExecBlock {
  std::array<uint8_t, 128> tail = {};
  Fcb fcb1, fcb2;
};

/// Fills `block` from `tail`. Returns false, leaving `block` as it was, when the
/// tail is longer than kMaxTail.
bool BuildExecBlock(std::string_view tail, ExecBlock& block);

/// True when `program` (a DOS path) names a host executable: a regular file with
/// the exec bit that starts as an ELF image or a "#!" script. False when it is
/// anything else or does not exist.
bool IsHostExecutable(std::string_view program);

/// Runs `program` (a DOS path) with the command `tail`. Returns -1 when the child
/// could not be started (a tail longer than kMaxTail included: it is refused,
/// never cut), else the return code word (exit code in the low byte,
/// termination type in the high byte: 0 normal, 1 ended by a signal).
int Exec(std::string_view program, std::string_view tail);

}  // namespace dos
