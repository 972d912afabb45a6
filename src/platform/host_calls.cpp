#include "platform/host_calls.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/fault_injection.h"
#include "platform/fixed_clock.h"

namespace dos::host {
namespace {

constexpr const char* kAttrName = "user.DOSATTRIB";
bool g_xattr_unsupported = false;
bool g_no_replace_unsupported = false;

// Returns true when the seam fails this call; errno then holds the fault.
bool Injected(HostCall kind) {
  int err = InjectedFault(kind);
  if (err == 0) return false;
  errno = err == kInjectedEnd ? EIO : err;
  return true;
}

// An open that must reach a regular file: anything else (a FIFO, which would
// block the program for good, a socket, a device) is closed and refused with
// EACCES. The file's status goes to `status` when it is asked for. The descriptor was opened with
// O_NONBLOCK, which stays: it changes nothing for a regular file, and clearing it would cost two
// calls for every file opened.
int OnlyRegular(int fd, struct stat* status = nullptr) {
  if (fd < 0) return fd;
  struct stat own;
  struct stat& st = status != nullptr ? *status : own;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

}  // namespace

int DosError(HostOpKind kind) { return CheckHostError(errno, kind); }

int Stat(const std::string& path, struct stat& st) {
  if (Injected(HostCall::kStat)) return -1;
  if (::stat(path.c_str(), &st) == 0) return 0;
  if (errno == ENOENT && ::lstat(path.c_str(), &st) == 0) return 0;
  return -1;
}

int Lstat(const std::string& path, struct stat& st) {
  if (Injected(HostCall::kStat)) return -1;
  return ::lstat(path.c_str(), &st);
}

namespace {

// statx of `path` in `dirfd` (AT_EMPTY_PATH: the handle itself) as a stat
// result with the fields a directory's view needs (identity, type, time), and
// whether it is a mount root. -1 with ENOSYS where the kernel has no statx.
int StatxMountRoot(int dirfd, const char* path, int flags, struct stat& st, bool& mount_root) {
  mount_root = false;
#ifdef STATX_ATTR_MOUNT_ROOT
  struct statx sx;
  if (::statx(dirfd, path, flags, STATX_BASIC_STATS, &sx) != 0) return -1;
  st = {};
  st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  st.st_ino = sx.stx_ino;
  st.st_mode = sx.stx_mode;
  st.st_mtim.tv_sec = sx.stx_mtime.tv_sec;
  st.st_mtim.tv_nsec = sx.stx_mtime.tv_nsec;
  mount_root = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
               (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  return 0;
#else
  (void)dirfd;
  (void)path;
  (void)flags;
  (void)st;
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

int StatMountRootQuiet(const std::string& path, struct stat& st, bool& mount_root) {
  if (StatxMountRoot(AT_FDCWD, path.c_str(), 0, st, mount_root) == 0) return 0;
  if (errno != ENOSYS) return -1;
  return ::stat(path.c_str(), &st);
}

int FstatMountRootQuiet(int fd, struct stat& st, bool& mount_root) {
  if (StatxMountRoot(fd, "", AT_EMPTY_PATH, st, mount_root) == 0) return 0;
  if (errno != ENOSYS) return -1;
  return ::fstat(fd, &st);
}

int StatQuiet(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st); }

int FstatQuiet(int fd, struct stat& st) { return ::fstat(fd, &st); }

int StatAtQuiet(int dirfd, const std::string& name, struct stat& st) {
  return ::fstatat(dirfd, name.c_str(), &st, 0);
}

int64_t PositionQuiet(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

bool LacksRoom(int fd, uint64_t bytes) {
  struct statvfs sv;
  if (::fstatvfs(fd, &sv) != 0) return false;
  return static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize < bytes;
}

bool LacksRoom(const std::string& path, uint64_t bytes) {
  struct statvfs sv;
  if (::statvfs(path.c_str(), &sv) != 0) return false;
  return static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize < bytes;
}

bool OnPseudoFileSystem(int fd) {
  struct statfs sf;
  if (::fstatfs(fd, &sf) != 0) return false;
  // Files whose size is no promise of their length (proc and sysfs give 0 or a
  // page for any content).
  switch (static_cast<unsigned long>(sf.f_type)) {
    case 0x9fa0:      // proc
    case 0x62656572:  // sysfs
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x73636673:  // securityfs
    case 0x62656570:  // configfs
    case 0x63677270:  // cgroup2
    case 0x27e0eb:    // cgroup
    case 0xde5e81e4:  // efivarfs
      return true;
    default:
      return false;
  }
}

void StampWithFixedClock(int fd) {
  const int64_t t = FixedClock();
  if (t < 0) return;
  const timespec times[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
  ::futimens(fd, times);
}

void StampWithFixedClock(const std::string& path) {
  const int64_t t = FixedClock();
  if (t < 0) return;
  const timespec times[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// The kernel's directory record (getdents64), read straight from the
// descriptor: no stdio-like DIR, whose set-up costs a status and a flags call
// of every directory listed.
struct DirReader::Record {
  uint64_t ino;
  int64_t off;
  unsigned short reclen;
  unsigned char type;
  char name[1];
};

DirReader::DirReader(const std::string& path) {
  if (Injected(HostCall::kReaddir)) return;
  do {
    fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  own_ = fd_ >= 0;
}

DirReader::DirReader(int dirfd) {
  if (Injected(HostCall::kReaddir)) return;
  // A handle opened for reading is listed from its start; a handle that only
  // names the directory (O_PATH, no read permission needed) gets a listing
  // of its own.
  if (::lseek(dirfd, 0, SEEK_SET) == 0) {
    fd_ = dirfd;
    return;
  }
  do {
    fd_ = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  own_ = fd_ >= 0;
}

DirReader::~DirReader() {
  if (own_) ::close(fd_);
}

bool DirReader::Next(DirEntry& entry) {
  if (Injected(HostCall::kReaddir)) return false;
  errno = 0;
  if (fd_ < 0) return false;
  if (at_ >= filled_) {
    if (!buf_) buf_ = std::make_unique<char[]>(kBufferSize);
    long n;
    do {
      n = ::syscall(SYS_getdents64, fd_, buf_.get(), kBufferSize);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    filled_ = static_cast<size_t>(n);
    at_ = 0;
  }
  const char* rec = buf_.get() + at_;
  unsigned short reclen;
  std::memcpy(&reclen, rec + offsetof(Record, reclen), sizeof reclen);
  entry.type = static_cast<unsigned char>(rec[offsetof(Record, type)]);
  entry.name = rec + offsetof(Record, name);
  at_ += reclen;
  return true;
}

int Open(const std::string& path, int flags, unsigned mode, bool creating, bool regular_only) {
  if (!regular_only) {
    if (Injected(creating ? HostCall::kCreate : HostCall::kOpen)) return -1;
    int fd;
    do {
      fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
  }
  struct stat st;
  return OpenRegular(path, flags, mode, creating, st);
}

int OpenRegular(const std::string& path, int flags, unsigned mode, bool creating, struct stat& st) {
  if (Injected(creating ? HostCall::kCreate : HostCall::kOpen)) return -1;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  } while (fd < 0 && errno == EINTR);
  return OnlyRegular(fd, &st);
}

long Read(int fd, void* buf, size_t count) {
  if (const int err = InjectedFault(HostCall::kRead); err != 0) {
    if (err == kInjectedEnd) return 0;
    errno = err;
    return -1;
  }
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

long WriteV(int fd, const struct iovec* pieces, int count) {
  if (Injected(HostCall::kWrite)) return -1;
  long n;
  do {
    n = ::writev(fd, pieces, count);
  } while (n < 0 && errno == EINTR);
  return n;
}

long CopyRange(int in_fd, int out_fd, size_t count, HostCall& injected_side) {
  injected_side = HostCall::kCount;
  for (HostCall side : {HostCall::kRead, HostCall::kWrite}) {
    const int err = InjectedFault(side);
    if (err == 0) continue;
    injected_side = side;
    // An early end of the source is an end, not a failure.
    if (err == kInjectedEnd && side == HostCall::kRead) return 0;
    errno = err == kInjectedEnd ? EIO : err;
    return -1;
  }
  long n;
  do {
    n = static_cast<long>(::copy_file_range(in_fd, nullptr, out_fd, nullptr, count, 0));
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

int RenameNoReplace(const std::string& from, const std::string& to) {
  return RenameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

// "/proc/self/fd/N/NAME": the entry NAME of the directory open as N, for the
// calls that have no *at form (the extended attributes). The kernel resolves
// the first part to the open directory itself, never again from the root.
// Without /proc there is no such path; the caller then gets ENOSYS.
bool AnchoredPath(int dirfd, const std::string& name, std::string& out) {
  static const bool have_proc = ::access("/proc/self/fd", X_OK) == 0;
  if (!have_proc) return false;
  out = "/proc/self/fd/" + std::to_string(dirfd) + "/" + name;
  return true;
}

}  // namespace

namespace {

// A directory handle opened for reading, so that the same handle also lists
// the directory (DirReader); a directory the program may not read is still
// opened, as a handle that only names it.
int OpenDirHandle(int dirfd, const char* path, int flags) {
  int fd;
  do {
    fd = ::openat(dirfd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 || errno != EACCES) return fd;
  do {
    fd = ::openat(dirfd, path, O_PATH | O_DIRECTORY | O_CLOEXEC | flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

int OpenDir(const std::string& path) {
  if (Injected(HostCall::kDirOpen)) return -1;
  return OpenDirHandle(AT_FDCWD, path.c_str(), 0);
}

int OpenDirQuiet(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int OpenDirAt(int dirfd, const std::string& name, bool follow) {
  if (Injected(HostCall::kDirOpen)) return -1;
  return OpenDirHandle(dirfd, name.c_str(), follow ? 0 : O_NOFOLLOW);
}

int StatAt(int dirfd, const std::string& name, struct stat& st) {
  if (Injected(HostCall::kStat)) return -1;
  return StatAtQuietFollow(dirfd, name, st);
}

int StatAtQuietFollow(int dirfd, const std::string& name, struct stat& st) {
  if (::fstatat(dirfd, name.c_str(), &st, 0) == 0) return 0;
  if (errno == ENOENT && ::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return 0;
  return -1;
}

int LstatAt(int dirfd, const std::string& name, struct stat& st) {
  if (Injected(HostCall::kStat)) return -1;
  return ::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
}

int StatMountRootAt(int dirfd, const std::string& name, struct stat& st, bool& mount_root) {
  mount_root = false;
  if (Injected(HostCall::kStat)) return -1;
#ifdef STATX_ATTR_MOUNT_ROOT
  struct statx sx;
  if (::statx(dirfd, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx) == 0) {
    st = {};
    st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_ino = sx.stx_ino;
    st.st_mode = sx.stx_mode;
    mount_root = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                 (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return 0;
  }
  if (errno != ENOSYS) return -1;
#endif
  return ::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
}

int OpenAt(int dirfd, const std::string& name, int flags, unsigned mode, bool creating,
           bool regular_only) {
  if (Injected(creating ? HostCall::kCreate : HostCall::kOpen)) return -1;
  int fd;
  do {
    fd = ::openat(dirfd, name.c_str(), flags | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0), mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 || !regular_only) return fd;
  // A file this open made itself (O_EXCL: no entry stood there, not even a
  // link) is a new regular file: no need to look.
  if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) return fd;
  return OnlyRegular(fd);
}

int UnlinkAt(int dirfd, const std::string& name) {
  if (Injected(HostCall::kUnlink)) return -1;
  return ::unlinkat(dirfd, name.c_str(), 0);
}

int RmdirAt(int dirfd, const std::string& name) {
  if (Injected(HostCall::kRmdir)) return -1;
  return ::unlinkat(dirfd, name.c_str(), AT_REMOVEDIR);
}

int MkdirAt(int dirfd, const std::string& name, unsigned mode) {
  if (Injected(HostCall::kMkdir)) return -1;
  return ::mkdirat(dirfd, name.c_str(), static_cast<mode_t>(mode));
}

int ChmodAt(int dirfd, const std::string& name, unsigned mode, bool follow) {
  if (Injected(HostCall::kXattr)) return -1;
  return ::fchmodat(dirfd, name.c_str(), mode, follow ? 0 : AT_SYMLINK_NOFOLLOW);
}

int RenameNoReplaceAt(int from_dir, const std::string& from, int to_dir, const std::string& to) {
  if (Injected(HostCall::kRename)) return -1;
#ifdef SYS_renameat2
  if (!g_no_replace_unsupported) {
    long r = ::syscall(SYS_renameat2, from_dir, from.c_str(), to_dir, to.c_str(),
                       1 /* RENAME_NOREPLACE */);
    if (r == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
  }
#endif
  // File systems without the no-replace flag. A hard link never replaces an
  // existing name, so for anything but a directory link the new name, then drop
  // the old one.
  struct stat st;
  if (::fstatat(from_dir, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (!S_ISDIR(st.st_mode)) {
    if (::linkat(from_dir, from.c_str(), to_dir, to.c_str(), 0) == 0) {
      if (::unlinkat(from_dir, from.c_str(), 0) == 0) return 0;
      const int err = errno;
      ::unlinkat(to_dir, to.c_str(), 0);
      errno = err;
      return -1;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EMLINK && errno != ENOSYS) return -1;
  }
  // No hard links here either (or a directory): check, then rename. The window is
  // small and only another program could slip into it.
  if (::fstatat(to_dir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::renameat(from_dir, from.c_str(), to_dir, to.c_str());
}

namespace {

// getxattrat(2) (Linux 6.13): the attribute of `name` in `dirfd`, looked up
// from the handle in one step. -1 with ENOSYS on older kernels, which are
// then not asked again.
long GetXattrAt(int dirfd, const std::string& name, char* buf, size_t size) {
#ifdef __linux__
  // Asked from several threads at once when many entries are looked at.
  static std::atomic<bool> missing{false};
  if (!missing.load(std::memory_order_relaxed)) {
    constexpr long kGetXattrAt = 464;  // the same number on every architecture
    struct {
      uint64_t value;
      uint32_t size;
      uint32_t flags;
    } args = {reinterpret_cast<uintptr_t>(buf), static_cast<uint32_t>(size), 0};
    const long n = ::syscall(kGetXattrAt, dirfd, name.c_str(), 0, kAttrName, &args, sizeof args);
    if (n >= 0 || errno != ENOSYS) return n;
    missing.store(true, std::memory_order_relaxed);
  }
#endif
  (void)dirfd;
  (void)name;
  (void)buf;
  (void)size;
  errno = ENOSYS;
  return -1;
}

}  // namespace

long GetDosAttribAt(int dirfd, const std::string& name, char* buf, size_t size) {
  if (Injected(HostCall::kXattr)) return -1;
  return GetDosAttribAtQuiet(dirfd, name, buf, size);
}

int TakeCallMadeAhead(HostCall kind) { return Injected(kind) ? -1 : 0; }

long GetDosAttribAtQuiet(int dirfd, const std::string& name, char* buf, size_t size) {
  if (!g_xattr_unsupported) {
    const long n = GetXattrAt(dirfd, name, buf, size);
    if (n >= 0 || errno != ENOSYS) return n;
  }
  std::string path;
  if (g_xattr_unsupported || !AnchoredPath(dirfd, name, path)) {
    errno = ENOTSUP;
    return -1;
  }
  return ::getxattr(path.c_str(), kAttrName, buf, size);
}

int SetDosAttribAt(int dirfd, const std::string& name, const char* value, size_t size) {
  if (Injected(HostCall::kXattr)) return -1;
  std::string path;
  if (g_xattr_unsupported || !AnchoredPath(dirfd, name, path)) {
    errno = ENOTSUP;
    return -1;
  }
  return ::setxattr(path.c_str(), kAttrName, value, size, 0);
}

int RemoveDosAttribAt(int dirfd, const std::string& name) {
  if (Injected(HostCall::kXattr)) return -1;
  std::string path;
  if (g_xattr_unsupported || !AnchoredPath(dirfd, name, path)) {
    errno = ENOTSUP;
    return -1;
  }
  return ::removexattr(path.c_str(), kAttrName);
}

void CloseDir(int fd) {
  if (fd >= 0) ::close(fd);
}

int TruncateOpen(int fd) {
  if (Injected(HostCall::kCreate)) return -1;
  int r;
  do {
    r = ::ftruncate(fd, 0);
  } while (r != 0 && errno == EINTR);
  return r;
}

int FileChmod(int fd, unsigned mode) {
  if (Injected(HostCall::kXattr)) return -1;
  return ::fchmod(fd, static_cast<mode_t>(mode));
}

int FileChown(int fd, uid_t uid, gid_t gid) {
  if (Injected(HostCall::kXattr)) return -1;
  return ::fchown(fd, uid, gid);
}

int UnlinkAtQuiet(int dirfd, const char* name) { return ::unlinkat(dirfd, name, 0); }

int RenameReplacingAt(int dirfd, const std::string& from, const std::string& to) {
  if (Injected(HostCall::kRename)) return -1;
  return ::renameat(dirfd, from.c_str(), dirfd, to.c_str());
}

int DupQuiet(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

uid_t EffectiveUser() { return ::geteuid(); }

gid_t EffectiveGroup() { return ::getegid(); }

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

bool RealPath(const std::string& path, std::string& resolved) {
  if (Injected(HostCall::kRealpath)) return false;
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) return false;
  resolved = buf;
  return true;
}

bool CurrentDirectory(std::string& cwd) {
  if (Injected(HostCall::kGetcwd)) return false;
  char* here = ::getcwd(nullptr, 0);
  if (here == nullptr) return false;
  cwd = here;
  std::free(here);
  return true;
}

long ConsoleRead(void* buf, size_t count) {
  if (Injected(HostCall::kConIn)) return -1;
  return ::read(STDIN_FILENO, buf, count);
}

long ConsoleWrite(const void* buf, size_t count) {
  if (Injected(HostCall::kConOut)) return -1;
  return ::write(STDOUT_FILENO, buf, count);
}

int ConsolePoll(int fd, short events, int timeout_ms) {
  pollfd pfd = {fd, events, 0};
  return ::poll(&pfd, 1, timeout_ms);
}

int PollMany(pollfd* fds, unsigned count, int timeout_ms) {
  return ::poll(fds, static_cast<nfds_t>(count), timeout_ms);
}

void ErrorWrite(std::string_view text) {
  while (!text.empty()) {
    const long n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

bool TerminalColumns(int fd, int& columns) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return false;
  columns = size.ws_col;
  return true;
}

void SetXattrUnsupportedForTest(bool unsupported) { g_xattr_unsupported = unsupported; }

namespace {
bool g_child_handles_unsupported = false;
}  // namespace

void SetChildHandlesUnsupportedForTest(bool unsupported) {
  g_child_handles_unsupported = unsupported;
}

void SetNoReplaceRenameUnsupportedForTest(bool unsupported) {
  g_no_replace_unsupported = unsupported;
}

}  // namespace dos::host

namespace dos::host {

int SpawnPipeWriter(const std::string& command, int& pid) {
  if (Injected(HostCall::kOpen)) return -1;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t child = -1;
  const int err =
      ::posix_spawn(&child, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (err != 0) {
    ::close(ends[1]);
    errno = err;
    return -1;
  }
  pid = child;
  return ends[1];
}

int WaitChild(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

int ReapChild(int pid, int& status) {
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return 1;
    if (r == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

int OpenChildHandle(int pid) {
  if (g_child_handles_unsupported) {
    errno = ENOSYS;
    return -1;
  }
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  errno = ENOSYS;
  return -1;
#endif
}

void CloseChildHandle(int fd) { ::close(fd); }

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

namespace dos::host {
namespace {

// The signals the program ignores while a child has the terminal: a Ctrl-C or
// Ctrl-\ typed to the child reaches the whole foreground group, and must end
// only the child, as the program's own break handler ignores the break.
// SIGCHLD gets its default action meanwhile: ignored (as a parent process may
// have left it), the child's status would be thrown away before waitpid.
struct IgnoreWhileChildRuns {
  struct sigaction old_int = {}, old_quit = {}, old_chld = {};
  IgnoreWhileChildRuns() {
    struct sigaction ign = {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGINT, &ign, &old_int);
    ::sigaction(SIGQUIT, &ign, &old_quit);
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGCHLD, &dfl, &old_chld);
  }
  ~IgnoreWhileChildRuns() {
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    ::sigaction(SIGCHLD, &old_chld, nullptr);
  }
  IgnoreWhileChildRuns(const IgnoreWhileChildRuns&) = delete;
  IgnoreWhileChildRuns& operator=(const IgnoreWhileChildRuns&) = delete;
};

// In the child between fork and exec: only async-signal-safe calls.
// The break keys get back what the program itself was given: the default, or
// "ignored" when whoever started the program ignored them. Whether the child
// really started is reported through a close-on-exec pipe: it stays silent when
// exec succeeds and carries the errno otherwise.
[[noreturn]] void StartChild(char* const* argv, const char* cwd, bool search_path,
                             const IgnoreWhileChildRuns& before, int report_fd) {
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  if (before.old_int.sa_handler != SIG_IGN) ::sigaction(SIGINT, &dfl, nullptr);
  if (before.old_quit.sa_handler != SIG_IGN) ::sigaction(SIGQUIT, &dfl, nullptr);
  ::sigaction(SIGPIPE, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  int err = 0;
  if (::chdir(cwd) != 0) {
    err = errno;
  } else {
    if (search_path) {
      ::execvp(argv[0], argv);
    } else {
      ::execv(argv[0], argv);
    }
    err = errno;
  }
  ssize_t ignored = ::write(report_fd, &err, sizeof err);
  (void)ignored;
  ::_exit(127);
}

}  // namespace

int Access(const std::string& path, int mode) { return ::access(path.c_str(), mode); }

int RunChild(const std::vector<std::string>& args, const std::string& cwd, bool search_path,
             int& status) {
  if (Injected(HostCall::kExec)) return -1;
  if (args.empty()) {
    errno = EINVAL;
    return -1;
  }
  // Built before fork: the child may not allocate.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return -1;
  IgnoreWhileChildRuns ignore;
  const pid_t pid = ::fork();
  if (pid == 0) StartChild(argv.data(), cwd.c_str(), search_path, ignore, report[1]);
  const int fork_errno = errno;
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    errno = fork_errno;
    return -1;
  }
  int err = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &err, sizeof err);
  } while (n == -1 && errno == EINTR);
  ::close(report[0]);
  const int waited = WaitChild(pid);
  if (n != 0) {
    errno = n == static_cast<ssize_t>(sizeof err) ? err : ECHILD;
    return -1;
  }
  if (waited < 0) return -1;
  status = waited;
  return 0;
}

}  // namespace dos::host

namespace dos::host {

int TerminalGetAttr(int fd, struct termios& t) { return ::tcgetattr(fd, &t); }

int TerminalSetAttr(int fd, const struct termios& t) { return ::tcsetattr(fd, TCSANOW, &t); }

int SignalAction(int sig, const struct sigaction* act, struct sigaction* old) {
  return ::sigaction(sig, act, old);
}

int SignalMask(int how, const sigset_t* set, sigset_t* old) { return ::sigprocmask(how, set, old); }

int RaiseSignal(int sig) { return ::raise(sig); }

}  // namespace dos::host

namespace dos::host {

const char* EnvironmentValue(const char* name) { return std::getenv(name); }

char* const* EnvironmentStrings() { return environ; }

struct timespec RealTimeNow() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

std::chrono::steady_clock::time_point MonotonicNow() { return std::chrono::steady_clock::now(); }

bool LocalTime(time_t t, struct tm& tm) { return ::localtime_r(&t, &tm) != nullptr; }

bool AtExit(void (*fn)()) { return std::atexit(fn) == 0; }

void Exit(int code) { std::exit(code); }

void ExitNow(int code) { ::_exit(code); }

bool WriteWholeFileQuiet(const std::string& path, std::string_view text) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

int ThreadSignalMask(int how, const sigset_t* set, sigset_t* old) {
  return ::pthread_sigmask(how, set, old);
}

int AvailableProcessors() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

int PipeQuiet(int ends[2]) { return ::pipe2(ends, O_CLOEXEC); }

int ForkQuiet() { return ::fork(); }

int ProcessId() { return ::getpid(); }

int ParentProcessId() { return ::getppid(); }

void EndWithParent() { ::prctl(PR_SET_PDEATHSIG, SIGTERM); }

long ReadQuiet(int fd, void* buf, size_t count) { return ::read(fd, buf, count); }

long WriteQuiet(int fd, const void* buf, size_t count) { return ::write(fd, buf, count); }

void CloseQuiet(int fd) { ::close(fd); }

bool StartSmallThread(void* (*run)(void*), void* arg, pthread_t& thread) {
  pthread_attr_t attr;
  if (::pthread_attr_init(&attr) != 0) return false;
  ::pthread_attr_setstacksize(&attr, 64 * 1024);
  // Every signal blocked on the new thread (it inherits the mask): the
  // program's handlers run on its own thread, where they expect to.
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  const bool started = ::pthread_create(&thread, &attr, run, arg) == 0;
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::pthread_attr_destroy(&attr);
  return started;
}

void JoinThread(pthread_t thread) { ::pthread_join(thread, nullptr); }

}  // namespace dos::host
