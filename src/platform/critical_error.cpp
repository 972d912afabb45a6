#include "platform/critical_error.h"

#include <cerrno>

namespace dos {

// The whole host-error table lives here so that every caller maps errnos the same
// way; host_calls.cpp is the only caller that hands it raw errnos.
int CheckHostError(int err, HostOpKind kind) {
  if (kind == HostOpKind::kPrinter) {
    switch (err) {
      // A pipe whose command went away is a printer that is not there any more.
      case EIO:
      case ENXIO:
      case ENODEV:
      case EBUSY:
      case EPIPE:
        throw CriticalError{kNotReady};
      case ENOSPC:
        throw CriticalError{kOutOfPaper};
      default:
        break;
    }
  }
  switch (err) {
    case EROFS:
      throw CriticalError{kWriteProtect};
    case ENOMEDIUM:
      throw CriticalError{kNotReady};
    case EMEDIUMTYPE:
      throw CriticalError{kUnknownMedia};
    case EBADMSG:
    case EUCLEAN:
      throw CriticalError{kDataError};
    case EIO:
      if (kind == HostOpKind::kRead) throw CriticalError{kReadFault};
      if (kind == HostOpKind::kWrite) throw CriticalError{kWriteFault};
      throw CriticalError{kGeneralFailure};
    case ESTALE:
    case ENOTCONN:
    case ETIMEDOUT:
    case ENOLINK:
      throw CriticalError{kGeneralFailure};
    case ENOSPC:
    case EDQUOT:
      // Disk full shows up as a short write, as on DOS; anything else that
      // cannot be made for want of space is simply refused.
      return kind == HostOpKind::kWrite ? 0 : 5;
    case ENOENT:
      return 2;
    case ENOTDIR:
      return 3;
    case EACCES:
    case EPERM:
    case EEXIST:
      return 5;
    case EMFILE:
    case ENFILE:
      return 4;
    default:
      return 5;
  }
}

}  // namespace dos
