#pragma once
// The fault-injection seam: lets tests fail the Nth host call of a kind with a
// chosen errno. Unit tests drive it directly; test builds of the binary also read
// FILEWARD_FAULTS (e.g. "read:3:EIO,write:1:ENOSPC": fail the 3rd read with EIO and
// the 1st write with ENOSPC). Release builds compile the seam out and ignore it.
//
// FILEWARD_FAULTS syntax: comma-separated items KIND:N:ERR, where
//   KIND  open create read write close seek unlink rename mkdir rmdir stat readdir
//         chdir xattr statfs conin conout realpath getcwd exec (the HostCall
//         names below, in lower case);
//   N     the 1-based call number, or N+ for that call and every later one;
//   ERR   an errno name (EIO, ENOSPC, EROFS, ENOMEDIUM, EMEDIUMTYPE, EBADMSG,
//         EUCLEAN, ESTALE, ENOTCONN, ETIMEDOUT, ENOLINK, EDQUOT, ENOENT, ENOTDIR,
//         EACCES, EPERM, EEXIST, EMFILE, ENXIO, ENODEV, EBUSY, EPIPE, ENOTSUP,
//         ENOTEMPTY, EINVAL, EINTR, ENOMEM, ENOEXEC, E2BIG, ECONNABORTED,
//         ECONNRESET, EHOSTDOWN) or its number; or EOF, which makes a read
//         answer 0 bytes (an end of file that comes early, as a network file
//         system gives when its connection is cut) and any other call fail
//         with EIO; or SIGSTOP: the call is not failed, the program stops
//         itself just before making it, so that a test can signal it at that
//         very call.
// An injected errno goes through the same host-error table as a real one, on the
// call it is injected on. So any errno can be raised on a read-side call:
// "stat:5:EROFS" gives write protect (0), "stat:5:ENOMEDIUM" not ready (2),
// "stat:5:EBADMSG" data error (4) and "stat:5:EIO" read fault (11) in the middle
// of a directory read; EIO is a read fault on read, stat, readdir and xattr reads,
// a write fault on write, close, unlink, rename, mkdir, rmdir and attribute writes,
// and a general failure (12) on seek.
// What counts: "stat" is the stat of an entry (its type, size, date, or the
// target of a file operation); "readdir" is opening a directory listing and each
// entry read from it; "xattr" is each read or write of user.DOSATTRIB and each
// change of permission bits; "open" includes opening the printer pipe; "conin"
// is each read of a key byte from the keyboard (standard input), "conout" each
// write of screen output (standard output); "realpath" is each resolving of a
// host path to its real path (drive roots and the start directory at start-up,
// host paths of the command line), "getcwd" the start-up's asking for the
// host's current directory; "exec" is starting a child program (a failure
// there is a child that did not start); "diropen" is each directory handle
// opened on the way down to an entry being changed and by a tree walk; a kernel copy between two
// files (copy_file_range) counts as a "read" and then a "write". The layer's own checks that a
// drive root is still there and that a listed directory is unchanged are not counted, so call
// numbers depend only on what the program asked for.
//
// FILEWARD_FAULT_COUNT=PATH (test builds too) counts every host call by kind and,
// when the program ends through exit, writes one line "KIND COUNT" per kind to
// PATH, so that a test can learn how many calls of each kind a key script makes
// and then fail each of them in turn.

#include <string_view>

namespace dos {

/// What InjectedFault returns for the fault "EOF": a read then ends early.
constexpr int kInjectedEnd = -1;
/// The `err` of a fault that stops the program (SIGSTOP) instead of failing
/// the call.
constexpr int kStopProcess = -2;

/// Kinds of host call that can be failed on demand.
enum class HostCall {
  kOpen,      // open(2) of a file or device
  kCreate,    // open(2) with O_CREAT
  kRead,      // read(2) of a file
  kWrite,     // write(2) of a file or device
  kClose,     // close(2)
  kSeek,      // lseek(2)
  kUnlink,    // unlink(2)
  kRename,    // rename(2)
  kMkdir,     // mkdir(2)
  kRmdir,     // rmdir(2)
  kStat,      // stat/lstat of an entry
  kReaddir,   // opendir/readdir of a directory listing
  kChdir,     // resolving a directory for change directory
  kXattr,     // get/set of the attribute extended attribute
  kStatfs,    // statvfs(2) for disk free space
  kConIn,     // read(2) of a key byte from standard input
  kConOut,    // write(2) of screen output to standard output
  kRealpath,  // realpath(3) of a host path
  kGetcwd,    // getcwd(3) at start-up
  kExec,      // starting a child program (fork and exec)
  kDirOpen,   // opening a directory handle (the walk down to a change, a tree walk)
  kCount
};

/// Returns the errno to fail this call with, or 0 to let it through. Every call
/// counts, so "the 3rd read" is the 3rd read since the fault was set.
int InjectedFault(HostCall kind);

/// Fails the nth call (1-based) of `kind` from now on with `err`. Test use only.
void SetFault(HostCall kind, int nth, int err);

/// Removes every fault and resets the counters.
void ClearFaults();

/// Parses a FILEWARD_FAULTS-style text; returns false when it is malformed.
bool ParseFaults(std::string_view text);

/// Starts counting every host call by kind (counted from zero, whether or not a
/// fault is armed). Test use only.
void StartCountingCalls();

/// The number of calls of `kind` since StartCountingCalls; 0 when not counting.
long CountedCalls(HostCall kind);

/// Reads FILEWARD_FAULTS and FILEWARD_FAULT_COUNT from the environment when the
/// seam is compiled in; a count file that cannot be written at exit is passed
/// over. (FILEWARD_CLOCK, the test builds' fixed clock: fixed_clock.h.)
void LoadFaultsFromEnvironment();

}  // namespace dos
