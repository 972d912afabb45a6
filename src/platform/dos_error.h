#pragma once
// The DOS error numbers: what a failed service answers in AX with the carry
// set. The services of this layer return them as ints (0: no error), and the
// file layer keeps the last one for LastError(); these names are the only
// spelling of them above the host.

namespace dos {

/// The DOS error numbers the services of this layer answer with.
enum ErrorCode : int {
  kErrNone = 0,
  kErrInvalidFunction = 1,  // a seek origin DOS does not know
  kErrFileNotFound = 2,
  kErrPathNotFound = 3,
  kErrTooManyOpenFiles = 4,
  kErrAccessDenied = 5,
  kErrInvalidHandle = 6,
  kErrInvalidAccess = 12,  // an open mode DOS does not know
  kErrInvalidDrive = 15,
  kErrCurrentDirectory = 16,  // a directory removal of a current directory or a root
  kErrNotSameDevice = 17,     // a rename across drives
  kErrNoMoreFiles = 18,
  kErrReadFault = 30,
  kErrSharingViolation = 32,  // the file is in use: a copy onto its own source
  kErrDiskFull = 39,          // a short write: the later DOS number for a full disk
  // DOS 2 and 3 have no number of their own for a directory entry that cannot
  // be made because the disk or the directory is full: they answer "access
  // denied".
  kErrDirectoryFull = kErrAccessDenied,
};

/// The answer of a service that takes a path for a path that could not be
/// looked up: a drive that is not mapped is "path not found" there, as DOS
/// answers it; every other error stays as it is.
constexpr int PathLookupError(int error) {
  return error == kErrInvalidDrive ? kErrPathNotFound : error;
}

}  // namespace dos
