#pragma once
// The file layer over the DOS handle services. One convention for all of it:
// -1 on failure, LastError() then gives the DOS error (ErrorCode), and a write
// that writes fewer bytes than asked is a failure. (The host halves of a read
// or write made on another thread are host_transfer.h's.) Handles 0 to 4 are the standard
// ones (0 keyboard, 1 and 2 the console); files get 5 and up; closing 0 to 4 does
// nothing, so an empty work-file slot (0) can be closed safely. A name ending in
// ':' ("PRN:") loses the colon. NUL, CON and PRN name devices in any directory;
// PRN is the printer target of FILEWARD_PRINTER (a file appended to, or
// "|command"; unset: "|lp" when lp is on PATH).
// Disk and device failures throw CriticalError; disk full is a short write.

#include <cstdint>
#include <string_view>

#include "platform/dos_error.h"

namespace dos {

enum OpenMode { kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2 };

enum SeekOrigin { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };

/// 3Dh: opens an existing file or device. Handle, or -1.
int FileOpen(std::string_view name, int mode);

/// What a create does with an existing symbolic link of the name.
enum class CreateLinks {
  kFollow,   // as the host does: the file the link points to is truncated (names
             // the user typed)
  kReplace,  // the link itself is removed and a new file made in its place; what
             // it points to is never touched (names that come from outside input,
             // such as a name stored in a file)
};

/// 3Ch with attribute 0: creates the file or truncates an existing one. Handle,
/// or -1 (3 a directory on the way missing; 5 name is a directory, read-only
/// file, or directory or disk full: a create the host refuses never gives a
/// handle). With CreateLinks::kReplace no symbolic link in the last component is
/// followed: an existing link (also one to a directory, also a dangling one) is
/// replaced by the new file.
///
/// An existing regular file with no other hard link, and a link that
/// CreateLinks::kReplace replaces, are replaced whole (replacement_file.h): the
/// handle writes a temporary beside them, and only a close that succeeds puts
/// it in the old entry's place, with the old file's permissions and owner. Until
/// then the old entry is as it was; FileAbandon, a failed close and the
/// program's end by a signal drop the temporary. Where no replacement can be
/// made (other hard links, a link followed, a directory that takes no new
/// entry, an owner that cannot be kept) the file is truncated and written in
/// place.
int FileCreate(std::string_view name, CreateLinks links = CreateLinks::kFollow);

/// FileCreate (links followed) of a copy of the file open as `source`. The new
/// file is never the source, under any name, even one a hard link made an
/// instant ago: then nothing is changed and the result is -1 with
/// kErrSharingViolation. A new entry whose DOS name is the source's own DOS name
/// gets the source's host name (a copy keeps "stdc-predef.h", not its alias),
/// unless a host entry of the directory already has that name; otherwise, and
/// for any other DOS name, the host name is made as FileCreate makes it.
int FileCreateCopyOf(std::string_view name, int source);

/// 3Fh: bytes read, 0 at the end, -1 on failure. A file opened for reading
/// whose end comes before the size it had when it was opened fails (30, or the
/// critical error its status then gives, as a network file system's lost
/// connection): what was read is not the whole file. Files of pseudo file
/// systems (proc, sysfs), whose sizes promise nothing, end where they end.
int FileRead(int handle, void* buf, unsigned count);

/// 40h: `count`, or -1 when it failed or wrote fewer bytes.
int FileWrite(int handle, const void* buf, unsigned count);

// The program's halves of FileRead and FileWrite for a read or write made on
// another thread (read_ahead.h, write_behind.h) with host_transfer.h.

/// FileRead's answer for a result of ReadFromHost: the bytes read, or -1 (or
/// CriticalError) as FileRead fails for the same host result.
int ReadOutcome(int64_t host_result);
/// FileRead's answer for a read of `handle` that found the end: 0, or -1 (or
/// CriticalError) when the file ended before its size at the open.
int ReadEnd(int handle);
/// The host descriptor of a handle open on a host file; -1 for a device or a
/// bad handle (kErrInvalidHandle).
int HostFileForReading(int handle);

/// FileWrite's answer for a result of WriteToHost or GatherToHost: `count`, or
/// -1 (or CriticalError) exactly as FileWrite fails for the same host result.
int WriteOutcome(int host_result, unsigned count);
/// The host descriptor of a handle open on a host file, the handle then counting
/// as written (its close checks for lost data); -1 for a device or a bad handle
/// (kErrInvalidHandle).
int HostFileForWriting(int handle);

/// Moves the next bytes of `from` to `to`, from and to their current positions:
/// through the kernel's copy service between two host files where it works (up
/// to 1 MiB a call), else through `buf`, at most `buf_size` bytes a call. Only
/// bytes that were read are written. Returns the bytes moved, 0 at the end of
/// `from`, or -1 on failure; TransferWriteFailed() then tells the sides apart.
int FileTransfer(int from, int to, void* buf, unsigned buf_size);

/// After FileTransfer returned -1: true when its write side failed or fell
/// short (disk full), false when the read side failed (or a handle was bad).
bool TransferWriteFailed();

/// 3Eh: 0, or -1 for a handle that is not open, for a printer whose command
/// failed, or for a file created or written through this handle whose host
/// close fails (a failed write: disk full gives 39), and for a file read from
/// whose close fails (a failed read, or the critical error of its errno: a
/// network file system reports a cut connection there). A failed close of a
/// file opened but never read is passed over. The handle is free afterwards in every
/// case. Handles 0 to 4: 0, nothing done. A replacement (FileCreate) takes the
/// old file's place here, once closed; when the close or that rename fails the
/// old file stays as it was, the temporary is removed, and the result is -1.
int FileClose(int handle);

/// FileClose of an output, which is dropped when the close fails (a failed
/// write: the file on disk may be short): a new file or one written in place
/// is deleted as FileDiscard deletes it (a new file whatever stands under its
/// name in the directory it was made in, since its identity is not known once
/// closed); a replacement has given way to the old file already. Other
/// handles: FileClose.
int FileFinish(int handle);

/// Closes without finishing: a replacement's temporary is removed and the old
/// file is left as it was (0). Any other handle is closed as FileClose closes
/// it, with its result: a new file stays as far as it was written. For the
/// ways a write ends unfinished: a critical error, a damaged input.
int FileAbandon(int handle);

/// Closes without finishing and drops what was written: a replacement's
/// temporary is removed and the old file left as it was; a file made through
/// this handle, or written in place, is deleted, from the directory it was
/// made in (through a handle of it kept since: also when that directory was
/// renamed away meanwhile, never a file of the same name that took its place)
/// and only while its entry is still the file written. 0, or -1 when the
/// delete failed (the critical errors throw). Any other handle is closed as
/// FileAbandon closes it. For an output stopped or failed half way.
int FileDiscard(int handle);

/// True when the handle writes a replacement of an existing file (FileCreate).
bool FileReplaces(int handle);

/// The size in bytes the file open for reading as `handle` had when it was
/// opened (no host call); -1 when it is not known (a device, a file of a pseudo
/// file system, a handle not open for reading).
int64_t FileSizeAtOpen(int handle);

/// 42h: the new position, or -1.
int64_t FileSeek(int handle, int64_t offset, int origin);

/// 41h: 0 or -1. A symbolic link is deleted as the link, also one to a directory
/// or to a read-only file; its target is never touched.
int FileDelete(std::string_view name);

/// 43h (attributes set to archive only) and 41h, as a read-only file is deleted
/// on request: 0 when the file is gone. When the delete still fails, the file
/// gets back the attributes it had, so a refused delete changes nothing; -1.
int FileDeleteClearingAttributes(std::string_view name);

/// 56h: 0 or -1. Never replaces an existing entry, not even a host file the name
/// view does not show (5); a new name that is no legal DOS name, a device or "."
/// / ".." is refused (3 or 5); a missing directory on the way is 3; renaming
/// across drives or host file systems fails with 17 (not same device); a new
/// name the host cannot make for want of space fails with 5 (directory full).
int FileRename(std::string_view from, std::string_view to);

/// The DOS error number of the last failing call of this layer.
int LastError();

/// True when the handle refers to an open file or device of this layer.
bool IsOpen(int handle);

/// True when both handles are open and reach one host file (a printer appending
/// to a file counts as that file). False for devices, print commands, handles
/// that are not open, and when either file cannot be looked at.
bool SameOpenFile(int a, int b);

}  // namespace dos
