#pragma once
// The critical error: a failing disk or device abandons the running command and
// brings control back to the command loop with the DOS critical-error code.
// Thrown only by the platform layer, caught only at the command loop's entry.

#include <cstdint>

#include "platform/dos_error.h"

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

/// The one exception of the program.
struct CriticalError {
  CriticalCode code;
};

/// What kind of host call failed; decides between the read-fault and write-fault
/// codes for EIO and between disk and printer meanings. kCreate is a call that
/// makes a new directory entry (a created file, a rename's new name, a new
/// directory): it writes, but a full disk there is a refusal, not a short write.
enum class HostOpKind { kRead, kWrite, kOther, kPrinter, kCreate };

/// Applies the host-error table at the one place where the host is called:
/// throws CriticalError for the errnos that are critical errors, otherwise returns
/// the DOS error (ErrorCode) for an ordinary failure (ENOENT file not found,
/// ENOTDIR path not found, EACCES and EPERM and EEXIST access denied, EMFILE too
/// many open files, EXDEV not same device; anything else access denied).
/// Disk full (ENOSPC, EDQUOT) is never critical: for writes it returns kErrNone
/// meaning "short write", which the caller reports as such; for creates
/// kErrDirectoryFull. For creates a missing directory on the way (ENOENT) is
/// path not found.
/// The errors of a lost network connection (ESTALE, ENOTCONN, ECONNABORTED,
/// ECONNRESET, ETIMEDOUT, EHOSTDOWN, ENOLINK and kin) are general failures (12).
int CheckHostError(int err, HostOpKind kind);

}  // namespace dos
