#pragma once
// The one place where the platform layer calls the host. Every wrapper first asks
// the fault-injection seam whether to fail, then makes the system call; on
// failure it returns -1 (or false / nullptr) with errno set, the injected errno
// included. DosError() then turns errno into the DOS answer through the
// host-error table, throwing CriticalError for the critical ones. Callers that
// must tell particular errnos apart (ENODATA, ENOTSUP, EEXIST) look at errno
// before calling DosError().

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/critical_error.h"

namespace dos::host {

/// Maps the current errno: a DOS error number (0 for a disk-full write), or
/// throws CriticalError.
int DosError(HostOpKind kind);

/// stat(2), falling back to lstat(2) for a dangling symbolic link. Counts as a
/// "stat" call of the seam.
int Stat(const std::string& path, struct stat& st);

/// stat(2) without the seam, for the layer's own bookkeeping (is a drive root
/// still there, has a directory changed since it was listed).
int StatQuiet(const std::string& path, struct stat& st);

/// Directory listing. Open counts as one "readdir" call, each Next as another.
class DirReader {
 public:
  explicit DirReader(const std::string& path);
  ~DirReader();
  DirReader(const DirReader&) = delete;
  DirReader& operator=(const DirReader&) = delete;
  bool ok() const { return dir_ != nullptr; }
  /// The next entry, nullptr at the end or on failure (errno != 0 then).
  const struct dirent* Next();

 private:
  DIR* dir_ = nullptr;
};

/// open(2). With `regular_only`, a FIFO, socket or device file fails with EACCES
/// instead of being opened: a FIFO would block the program for good, and a
/// device is no DOS file. (The printer target may be a device.)
int Open(const std::string& path, int flags, unsigned mode, bool creating,
         bool regular_only = true);
long Read(int fd, void* buf, size_t count);
long Write(int fd, const void* buf, size_t count);
int Close(int fd);
int64_t Seek(int fd, int64_t offset, int whence);
int Unlink(const std::string& path);
/// Renames without ever replacing an existing entry (EEXIST then).
int RenameNoReplace(const std::string& from, const std::string& to);
int Mkdir(const std::string& path);
int Rmdir(const std::string& path);
int Chmod(const std::string& path, unsigned mode);
int Statvfs(const std::string& path, struct statvfs& sv);
/// getxattr(2) of user.DOSATTRIB; length read or -1.
long GetDosAttrib(const std::string& path, char* buf, size_t size);
int SetDosAttrib(const std::string& path, const char* value, size_t size);

/// Test hook: makes every extended-attribute call fail with ENOTSUP, as on a file
/// system without them.
void SetXattrUnsupportedForTest(bool unsupported);

}  // namespace dos::host

namespace dos::host {

/// popen(3) for writing: runs `command` through /bin/sh -c. Counts as an "open".
FILE* OpenPipe(const std::string& command);
/// pclose(3); the command's exit status, or -1.
int ClosePipe(FILE* pipe);
/// write(2) to a pipe with SIGPIPE held off, so a reader that went away gives
/// EPIPE instead of ending the program. Counts as a "write".
long WritePipe(int fd, const void* buf, size_t count);

}  // namespace dos::host
