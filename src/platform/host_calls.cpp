#include "platform/host_calls.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform/fault_injection.h"

namespace dos::host {
namespace {

constexpr const char* kAttrName = "user.DOSATTRIB";
bool g_xattr_unsupported = false;

// Returns true when the seam fails this call; errno then holds the fault.
bool Injected(HostCall kind) {
  int err = InjectedFault(kind);
  if (err == 0) return false;
  errno = err;
  return true;
}

}  // namespace

int DosError(HostOpKind kind) { return CheckHostError(errno, kind); }

int Stat(const std::string& path, struct stat& st) {
  if (Injected(HostCall::kStat)) return -1;
  if (::stat(path.c_str(), &st) == 0) return 0;
  if (errno == ENOENT && ::lstat(path.c_str(), &st) == 0) return 0;
  return -1;
}

int StatQuiet(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st); }

DirReader::DirReader(const std::string& path) {
  if (Injected(HostCall::kReaddir)) return;
  dir_ = ::opendir(path.c_str());
}

DirReader::~DirReader() {
  if (dir_) ::closedir(dir_);
}

const struct dirent* DirReader::Next() {
  if (Injected(HostCall::kReaddir)) return nullptr;
  errno = 0;
  return ::readdir(dir_);
}

int Open(const std::string& path, int flags, unsigned mode, bool creating, bool regular_only) {
  if (Injected(creating ? HostCall::kCreate : HostCall::kOpen)) return -1;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0), mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 || !regular_only) return fd;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

long Read(int fd, void* buf, size_t count) {
  if (Injected(HostCall::kRead)) return -1;
  long n;
  do {
    n = ::read(fd, buf, count);
  } while (n < 0 && errno == EINTR);
  return n;
}

long Write(int fd, const void* buf, size_t count) {
  if (Injected(HostCall::kWrite)) return -1;
  long n;
  do {
    n = ::write(fd, buf, count);
  } while (n < 0 && errno == EINTR);
  return n;
}

int Close(int fd) {
  if (Injected(HostCall::kClose)) {
    int err = errno;
    ::close(fd);  // the descriptor is gone either way, as after a failing close(2)
    errno = err;
    return -1;
  }
  return ::close(fd);
}

int64_t Seek(int fd, int64_t offset, int whence) {
  if (Injected(HostCall::kSeek)) return -1;
  return ::lseek(fd, offset, whence);
}

int Unlink(const std::string& path) {
  if (Injected(HostCall::kUnlink)) return -1;
  return ::unlink(path.c_str());
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (Injected(HostCall::kRename)) return -1;
#ifdef SYS_renameat2
  long r = ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                     1 /* RENAME_NOREPLACE */);
  if (r == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  // File systems without the no-replace flag: check, then rename. The window is
  // small and only another program could slip into it.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

int Mkdir(const std::string& path) {
  if (Injected(HostCall::kMkdir)) return -1;
  return ::mkdir(path.c_str(), 0777);
}

int Rmdir(const std::string& path) {
  if (Injected(HostCall::kRmdir)) return -1;
  return ::rmdir(path.c_str());
}

int Chmod(const std::string& path, unsigned mode) {
  // A permission change is an attribute change: it shares the xattr fault kind.
  if (Injected(HostCall::kXattr)) return -1;
  return ::chmod(path.c_str(), mode);
}

int Statvfs(const std::string& path, struct statvfs& sv) {
  if (Injected(HostCall::kStatfs)) return -1;
  return ::statvfs(path.c_str(), &sv);
}

long GetDosAttrib(const std::string& path, char* buf, size_t size) {
  if (Injected(HostCall::kXattr)) return -1;
  if (g_xattr_unsupported) {
    errno = ENOTSUP;
    return -1;
  }
  return ::getxattr(path.c_str(), kAttrName, buf, size);
}

int SetDosAttrib(const std::string& path, const char* value, size_t size) {
  if (Injected(HostCall::kXattr)) return -1;
  if (g_xattr_unsupported) {
    errno = ENOTSUP;
    return -1;
  }
  return ::setxattr(path.c_str(), kAttrName, value, size, 0);
}

void SetXattrUnsupportedForTest(bool unsupported) { g_xattr_unsupported = unsupported; }

}  // namespace dos::host

namespace dos::host {

FILE* OpenPipe(const std::string& command) {
  if (Injected(HostCall::kOpen)) return nullptr;
  return ::popen(command.c_str(), "we");
}

int ClosePipe(FILE* pipe) { return ::pclose(pipe); }

long WritePipe(int fd, const void* buf, size_t count) {
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  long n = Write(fd, buf, count);
  int err = errno;
  ::sigaction(SIGPIPE, &old, nullptr);
  errno = err;
  return n;
}

}  // namespace dos::host
