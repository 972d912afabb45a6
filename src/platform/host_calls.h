#pragma once
// The one place where the platform layer calls the host (only the helper
// threads of read-ahead and write-behind start through std::thread, in
// block_ring.cpp and read_ahead.cpp). A wrapper of a call the user's files depend on first asks
// the fault-injection seam whether to fail, then makes the system call; the
// ones named Quiet, and the bookkeeping each says is outside the seam, make the
// call alone. On failure a wrapper returns -1 (or false / nullptr) with errno
// set, the injected errno included. DosError() then turns errno into the DOS
// answer through the host-error table, throwing CriticalError for the critical
// ones. Callers that must tell particular errnos apart (ENODATA, ENOTSUP,
// EEXIST) look at errno before calling DosError().

#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/critical_error.h"
#include "platform/fault_injection.h"

struct termios;
struct pollfd;

namespace dos::host {

/// Maps the current errno: a DOS error number (0 for a disk-full write), or
/// throws CriticalError.
int DosError(HostOpKind kind);

/// stat(2), falling back to lstat(2) for a dangling symbolic link. Counts as a
/// "stat" call of the seam.
int Stat(const std::string& path, struct stat& st);

/// lstat(2): the entry itself, a symbolic link not followed. Counts as a "stat".
int Lstat(const std::string& path, struct stat& st);

/// Stat of a directory and whether it is the root of a mount (another file
/// system, or a bind mount that shows another part of the same one; false where
/// the host cannot tell), without the seam, for the layer's own check that a drive
/// whose root was a mount root still is (a network mount that went away leaves
/// the empty directory it was mounted on).
int StatMountRootQuiet(const std::string& path, struct stat& st, bool& mount_root);
/// StatMountRootQuiet of an open directory handle.
int FstatMountRootQuiet(int fd, struct stat& st, bool& mount_root);

/// stat(2) without the seam, for the layer's own bookkeeping (is a drive root
/// still there, has a directory changed since it was listed).
int StatQuiet(const std::string& path, struct stat& st);

/// fstat(2) without the seam, for the layer's own bookkeeping (do two open
/// handles reach one file).
int FstatQuiet(int fd, struct stat& st);
/// fstatat(2) of `name` in `dirfd` (a link followed) without the seam, for the
/// layer's own bookkeeping (is this the root of a write-protected tree).
int StatAtQuiet(int dirfd, const std::string& name, struct stat& st);

/// lseek(2) to where a descriptor stands, without the seam: -1 when it has no
/// position.
int64_t PositionQuiet(int fd);

/// Whether the file system of an open file (or of the entry at `path`) has
/// fewer than `bytes` bytes free for the caller. Without the seam; false when
/// unknown.
bool LacksRoom(int fd, uint64_t bytes);
bool LacksRoom(const std::string& path, uint64_t bytes);

/// Whether an open file lies on a pseudo file system (proc, sysfs and the like)
/// whose sizes are no promise of length. Without the seam; false when unknown.
bool OnPseudoFileSystem(int fd);

/// Gives an open file, or the entry at `path`, the fixed clock of test builds
/// as its modification and access time; nothing when no clock is set. Not
/// counted by the seam, so call numbers are the same with and without a clock.
void StampWithFixedClock(int fd);
void StampWithFixedClock(const std::string& path);

/// One entry of a directory listing: its name (valid until the next Next) and
/// its d_type (DT_UNKNOWN where the file system does not say).
struct DirEntry {
  const char* name = nullptr;
  unsigned char type = 0;
};

/// Directory listing. Open counts as one "readdir" call, each Next as another.
class DirReader {
 public:
  explicit DirReader(const std::string& path);
  /// The listing of the open directory `dirfd` (which stays open and the
  /// caller's), from its first entry.
  explicit DirReader(int dirfd);
  ~DirReader();
  DirReader(const DirReader&) = delete;
  DirReader& operator=(const DirReader&) = delete;
  bool ok() const { return fd_ >= 0; }
  /// The next entry into `entry`; false at the end or on failure (errno != 0
  /// then).
  bool Next(DirEntry& entry);

 private:
  struct Record;
  static constexpr size_t kBufferSize = 32768;
  int fd_ = -1;
  bool own_ = false;
  std::unique_ptr<char[]> buf_;
  size_t filled_ = 0, at_ = 0;
};

/// open(2). With `regular_only`, a FIFO, socket or device file fails with EACCES
/// instead of being opened: a FIFO would block the program for good, and a
/// device is no DOS file. (The printer target may be a device.)
int Open(const std::string& path, int flags, unsigned mode, bool creating,
         bool regular_only = true);
/// Open with `regular_only`, giving the status of the file opened in `st`.
int OpenRegular(const std::string& path, int flags, unsigned mode, bool creating, struct stat& st);
long Read(int fd, void* buf, size_t count);
long Write(int fd, const void* buf, size_t count);
/// writev(2) of `count` pieces: one "write" of the seam, however many pieces.
long WriteV(int fd, const struct iovec* pieces, int count);
/// copy_file_range(2) between the current positions of two files. Counts as a
/// "read" and then a "write" of the seam; an injected fault fails it with
/// `injected_side` set to that kind. A real failure leaves `injected_side` at
/// HostCall::kCount: the kernel does not say which side failed.
long CopyRange(int in_fd, int out_fd, size_t count, HostCall& injected_side);
int Close(int fd);
int64_t Seek(int fd, int64_t offset, int whence);
/// Renames without ever replacing an existing entry (-1 with EEXIST then): the
/// kernel's no-replace rename, or where the file system lacks it a hard link and
/// unlink (files), or a check and rename (directories, file systems without hard
/// links). Across host file systems -1 with EXDEV. RenameNoReplace is
/// RenameNoReplaceAt relative to the current directory.
int RenameNoReplace(const std::string& from, const std::string& to);
/// ftruncate(2) to 0 bytes, finishing a create that opened an existing file
/// without truncating it. Counts as a "create".
int TruncateOpen(int fd);
/// fchmod(2) and fchown(2) of an open file; permission and owner changes count
/// as "xattr" calls, as ChmodAt does.
int FileChmod(int fd, unsigned mode);
int FileChown(int fd, uid_t uid, gid_t gid);
/// unlinkat(2) of `name` in `dirfd`, outside the seam: async-signal-safe, for
/// the removal of the program's own temporaries (by the signal handlers, and
/// after a failure, where nothing better can be done when it fails). 0, or -1
/// with errno.
int UnlinkAtQuiet(int dirfd, const char* name);
/// rename(2) of `from` over `to`, both in the directory `dirfd`, replacing an
/// existing entry of the new name: only for putting a finished replacement over
/// the file it replaces. Counts as a "rename".
int RenameReplacingAt(int dirfd, const std::string& from, const std::string& to);
/// A second handle of `fd` (close-on-exec), outside the seam; -1 with errno.
int DupQuiet(int fd);
/// The effective user and group ids, outside the seam.
uid_t EffectiveUser();
gid_t EffectiveGroup();
int Statvfs(const std::string& path, struct statvfs& sv);
/// getxattr(2) of user.DOSATTRIB; length read or -1.
long GetDosAttrib(const std::string& path, char* buf, size_t size);
int SetDosAttrib(const std::string& path, const char* value, size_t size);

/// realpath(3): the absolute path with every symbolic link, "." and ".."
/// resolved into `resolved`; false with errno when it cannot be resolved.
/// Counts as a "realpath" call of the seam.
bool RealPath(const std::string& path, std::string& resolved);

/// getcwd(3): the host's current directory into `cwd`; false with errno.
/// Counts as a "getcwd" call of the seam.
bool CurrentDirectory(std::string& cwd);

/// The console's streams. ConsoleRead is one read(2) of standard input (counts
/// as "conin"), ConsoleWrite one write(2) to standard output ("conout"); both
/// return what the call returns (-1 with errno; EINTR and EAGAIN are left to
/// the caller, which knows whether to wait). ConsolePoll is poll(2) on one
/// descriptor, outside the seam: a failing keyboard shows up on its read.
long ConsoleRead(void* buf, size_t count);
long ConsoleWrite(const void* buf, size_t count);
int ConsolePoll(int fd, short events, int timeout_ms);
/// poll(2) on several descriptors (the keyboard and a child's), outside the seam
/// as ConsolePoll is.
int PollMany(struct pollfd* fds, unsigned count, int timeout_ms);
/// write(2) of all of `text` to standard error, outside the seam (a failure
/// leaves nothing better to do).
void ErrorWrite(std::string_view text);
/// isatty(3) of a descriptor, outside the seam.
bool IsTerminal(int fd);
/// The width in columns of the terminal open as `fd` (TIOCGWINSZ), outside the
/// seam; false when `fd` is no terminal or the terminal gives no width.
bool TerminalColumns(int fd, int& columns);

/// Directory handles, so that a change is made in the very directory that was
/// looked at and never through a path resolved again from the root. OpenDir
/// opens a directory by its host path (a drive's root); OpenDirAt opens `name`
/// in the directory `dirfd`, following a symbolic link only when `follow`.
/// Both count as a "diropen"; -1 with errno (ELOOP or ENOTDIR for a link that is
/// not followed). The handles are open for reading where the directory may be
/// read, so DirReader lists it through the same handle; elsewhere they only
/// name the directory (O_PATH), which needs no read permission. Both serve the
/// *at calls and DirReader.
int OpenDir(const std::string& path);
int OpenDirAt(int dirfd, const std::string& name, bool follow);
/// A handle that only names the directory at `path` (O_PATH), outside the
/// seam: for looking at many of its entries one name each, where the path
/// itself serves as well when it cannot be had. -1 with errno.
int OpenDirQuiet(const std::string& path);
/// fstatat(2) of `name` in `dirfd`. StatAt follows a symbolic link (falling
/// back to the link itself when it dangles), LstatAt never does. Each counts as
/// a "stat".
int StatAt(int dirfd, const std::string& name, struct stat& st);
/// StatAt's call alone, outside the seam: for a look made ahead (see
/// TakeCallMadeAhead).
int StatAtQuietFollow(int dirfd, const std::string& name, struct stat& st);
int LstatAt(int dirfd, const std::string& name, struct stat& st);
/// LstatAt, and whether the directory `name` is the root of a mount (as
/// StatMountRoot). Counts as a "stat".
int StatMountRootAt(int dirfd, const std::string& name, struct stat& st, bool& mount_root);
/// The *at forms of Open, Unlink, Rmdir, Mkdir and Chmod, counted as those are.
/// ChmodAt follows a symbolic link only when `follow` (-1 with EOPNOTSUPP for
/// a link otherwise).
int OpenAt(int dirfd, const std::string& name, int flags, unsigned mode, bool creating,
           bool regular_only = true);
int UnlinkAt(int dirfd, const std::string& name);
int RmdirAt(int dirfd, const std::string& name);
/// MkdirAt makes the directory with `mode` (less the umask).
int MkdirAt(int dirfd, const std::string& name, unsigned mode = 0777);
int ChmodAt(int dirfd, const std::string& name, unsigned mode, bool follow);
/// RenameNoReplace between two directory handles.
int RenameNoReplaceAt(int from_dir, const std::string& from, int to_dir, const std::string& to);
/// GetDosAttrib and SetDosAttrib of `name` in the directory `dirfd`.
long GetDosAttribAt(int dirfd, const std::string& name, char* buf, size_t size);
/// GetDosAttribAt's call alone, outside the seam: for a look made ahead.
long GetDosAttribAtQuiet(int dirfd, const std::string& name, char* buf, size_t size);
/// A read-only call (a "stat" or an "xattr" read) made ahead of its turn
/// outside the seam, on another thread, is counted here when its answer is
/// used, as if it were made now: 0, or -1 with errno when the seam fails this
/// call (its answer is then not used). So every call has the number and the
/// fault it would have had one after the other, whatever the threads' timing.
int TakeCallMadeAhead(HostCall kind);
int SetDosAttribAt(int dirfd, const std::string& name, const char* value, size_t size);
/// Removes user.DOSATTRIB of `name` in `dirfd` (an "xattr" call).
int RemoveDosAttribAt(int dirfd, const std::string& name);
/// close(2) of a directory handle, outside the seam: nothing is lost when it
/// fails.
void CloseDir(int fd);

/// Test hook: makes every extended-attribute call fail with ENOTSUP, as on a file
/// system without them.
void SetXattrUnsupportedForTest(bool unsupported);

/// Test hook: makes OpenChildHandle fail, as on a kernel without pidfd_open, so
/// a wait for a child takes its fallback of looking again at short intervals.
void SetChildHandlesUnsupportedForTest(bool unsupported);

/// Test hook: makes RenameNoReplace take its fallback, as on a file system
/// without the kernel's no-replace rename.
void SetNoReplaceRenameUnsupportedForTest(bool unsupported);

}  // namespace dos::host

namespace dos::host {

/// Starts `/bin/sh -c command` with its standard input on a new pipe and its
/// standard output on /dev/null (its error output is the program's). Counts as
/// an "open". The pipe's write end and the child in `pid`, or -1 with errno.
int SpawnPipeWriter(const std::string& command, int& pid);
/// Waits for a child of SpawnPipeWriter; its wait status, or -1.
int WaitChild(int pid);
/// waitpid(2) without waiting: 1 with the wait status in `status` when the child
/// has ended (it is reaped then), 0 while it runs, -1 with errno when it is no
/// child to wait for.
int ReapChild(int pid, int& status);
/// pidfd_open(2): a close-on-exec descriptor of a running child that poll(2)
/// reports readable once the child has ended; -1 where the kernel has none.
/// Outside the seam, as is CloseChildHandle: bookkeeping of the wait, not a
/// file the program asked for.
int OpenChildHandle(int pid);
void CloseChildHandle(int fd);
/// write(2) to a pipe with SIGPIPE held off, so a reader that went away gives
/// EPIPE instead of ending the program. Counts as a "write".
long WritePipe(int fd, const void* buf, size_t count);

}  // namespace dos::host

namespace dos::host {

/// access(2); 0 when `mode` (R_OK, X_OK, ...) is allowed, else -1.
int Access(const std::string& path, int mode);

/// Starts a child program and waits for it to end. `args[0]` is the host path of
/// the program or, with `search_path`, a name looked up along the host PATH; the
/// rest are its arguments. The child gets the host environment, the standard
/// streams and `cwd` as its working directory. While it runs the program ignores
/// SIGINT and SIGQUIT (a break key typed to the child ends only the child); the
/// child gets them back as the program found them. Counts as an "exec" call of
/// the seam. Returns 0 with the wait status in `status`, or -1 with errno set
/// when the child did not start (no process, or its chdir or exec failed).
int RunChild(const std::vector<std::string>& args, const std::string& cwd, bool search_path,
             int& status);

}  // namespace dos::host

namespace dos::host {

// The terminal mode and the signals that guard it. These run inside signal
// handlers, so they stay outside the seam and are each one async-signal-safe
// call.

/// tcgetattr(3) of `fd` into `t`; 0, or -1 with errno.
int TerminalGetAttr(int fd, struct termios& t);
/// tcsetattr(3) of `fd` to `t` at once (TCSANOW); 0, or -1 with errno (EINTR
/// included: the caller retries).
int TerminalSetAttr(int fd, const struct termios& t);
/// sigaction(2): installs `act` when not null, reports the old action in `old`
/// when not null; 0, or -1 with errno.
int SignalAction(int sig, const struct sigaction* act, struct sigaction* old);
/// sigprocmask(2); 0, or -1 with errno.
int SignalMask(int how, const sigset_t* set, sigset_t* old);
/// raise(3): sends `sig` to the program itself; 0, or nonzero on failure.
int RaiseSignal(int sig);

}  // namespace dos::host

namespace dos::host {

// The program's own surroundings: its environment, the clocks, its process and
// the worker processes it forks. None of these counts as a call of the seam:
// they ask nothing of a disk, and a test's call numbers stay those of the files.

/// getenv(3): the value of the environment variable `name`, or nullptr when it
/// is not set. Valid until the environment changes.
const char* EnvironmentValue(const char* name);
/// environ(7): the host environment as "NAME=value" strings, ended by nullptr;
/// nullptr when there is none.
char* const* EnvironmentStrings();

/// clock_gettime(2) of CLOCK_REALTIME: the wall clock now (zero should the host
/// refuse).
struct timespec RealTimeNow();
/// The monotonic clock now (clock_gettime(2) of CLOCK_MONOTONIC), for waits
/// and deadlines.
std::chrono::steady_clock::time_point MonotonicNow();
/// localtime_r(3): `t` in the host's local time zone into `tm`; false when it
/// cannot be converted.
bool LocalTime(time_t t, struct tm& tm);

/// atexit(3): `fn` runs when the program ends through Exit; false when it
/// cannot be registered.
bool AtExit(void (*fn)());
/// exit(3): ends the program with `code`, running what AtExit registered.
[[noreturn]] void Exit(int code);
/// _exit(2): ends the process at once, running nothing (a worker's end).
[[noreturn]] void ExitNow(int code);
/// Writes `text` to the file at `path`, made or emptied (mode 0666 less the
/// umask), through the C library's stream, outside the seam: for the test
/// builds' reports at exit. False when it cannot be written.
bool WriteWholeFileQuiet(const std::string& path, std::string_view text);

/// pthread_sigmask(3) of the calling thread; 0, or an error number.
int ThreadSignalMask(int how, const sigset_t* set, sigset_t* old);

/// The processors this process may run on (sched_getaffinity(2), else the
/// processors online); at least 1.
int AvailableProcessors();
/// pipe2(2) with O_CLOEXEC: `ends[0]` reads, `ends[1]` writes; 0, or -1 with
/// errno.
int PipeQuiet(int ends[2]);
/// fork(2): the child's pid in the program, 0 in the child, -1 with errno.
int ForkQuiet();
/// getpid(2) and getppid(2).
int ProcessId();
int ParentProcessId();
/// prctl(2) PR_SET_PDEATHSIG: the calling process gets SIGTERM when its parent
/// ends.
void EndWithParent();
/// read(2), write(2) and close(2) of a pipe between the program and its
/// workers, outside the seam: plumbing, not a file the program was asked for.
/// Read and write return what the call returns (-1 with errno).
long ReadQuiet(int fd, void* buf, size_t count);
long WriteQuiet(int fd, const void* buf, size_t count);
void CloseQuiet(int fd);

/// Starts `run(arg)` on a thread with a small stack (64 KiB: for a few host
/// calls, nothing deep, and nothing that allocates), so that starting it costs
/// little; false when the host starts none. JoinThread waits for its end.
bool StartSmallThread(void* (*run)(void*), void* arg, pthread_t& thread);
void JoinThread(pthread_t thread);

}  // namespace dos::host
