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
      if (kind == HostOpKind::kWrite || kind == HostOpKind::kCreate) {
        throw CriticalError{kWriteFault};
      }
      throw CriticalError{kGeneralFailure};
    // A network drive whose server went away, or whose connection was cut: a
    // DOS redirector answers a lost session with a general failure.
    case ESTALE:
    case ENOTCONN:
    case ECONNABORTED:
    case ECONNRESET:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ENOLINK:
    case ECOMM:
      throw CriticalError{kGeneralFailure};
    case ENOSPC:
    case EDQUOT:
      // Disk full shows up as a short write, as on DOS; an entry that cannot
      // be made for want of space is a refused create, never a handle.
      if (kind == HostOpKind::kWrite) return kErrNone;
      return kind == HostOpKind::kCreate ? kErrDirectoryFull : kErrAccessDenied;
    case ENOENT:
      // The new entry itself never exists yet: what is missing is a directory.
      return kind == HostOpKind::kCreate ? kErrPathNotFound : kErrFileNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EEXIST:
      return kErrAccessDenied;
    case EMFILE:
    case ENFILE:
      return kErrTooManyOpenFiles;
    case EXDEV:
      // A rename across host file systems, as across DOS drives: not same device.
      return kErrNotSameDevice;
    default:
      return kErrAccessDenied;
  }
}

}  // namespace dos
