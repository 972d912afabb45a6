#pragma once
// The critical error: a failing disk or device abandons the running command and
// brings control back to the command loop with the DOS critical-error code.
// Thrown only by the platform layer, caught only at the command loop's entry.

#include <cstdint>

namespace dos {

/// DOS critical-error codes (the low byte of the INT 24h error word).
enum CriticalCode : uint8_t {
  kWriteProtect = 0,
  kUnknownUnit = 1,
  kNotReady = 2,
  kUnknownCommand = 3,
  kDataError = 4,
  kBadRequest = 5,
  kSeekError = 6,
  kUnknownMedia = 7,
  kSectorNotFound = 8,
  kOutOfPaper = 9,
  kWriteFault = 10,
  kReadFault = 11,
  kGeneralFailure = 12,
};

/// The one exception of the program. `code` is a CriticalCode.
struct CriticalError {
  uint8_t code;
};

/// What kind of host call failed; decides between the read-fault and write-fault
/// codes for EIO and between disk and printer meanings.
enum class HostOpKind { kRead, kWrite, kOther, kPrinter };

/// Applies the host-error table at the one place where the host is called:
/// throws CriticalError for the errnos that are critical errors, otherwise returns
/// the DOS error number for an ordinary failure (ENOENT 2, ENOTDIR 3, EACCES and
/// EPERM and EEXIST 5, EMFILE 4; anything else 5).
/// Disk full (ENOSPC, EDQUOT) is never critical: for writes it returns 0 meaning
/// "short write", which the caller reports as such.
int CheckHostError(int err, HostOpKind kind);

}  // namespace dos
