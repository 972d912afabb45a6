#include "platform/file_layer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/attribute_store.h"
#include "platform/console.h"
#include "platform/critical_error.h"
#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/drive_table.h"
#include "platform/find.h"
#include "platform/host_calls.h"
#include "platform/host_transfer.h"
#include "platform/printer.h"
#include "platform/replacement_file.h"

namespace dos {
namespace {

constexpr int kFirstFileHandle = 5;

enum class Kind { kFree, kFile, kNul, kCon, kPrinter };

struct Handle {
  Kind kind = Kind::kFree;
  int fd = -1;
  bool written = false;  // created, or written to: a failed close may have lost data
  // Read side: the size the file had when it was opened for reading (-1: not
  // checked), and whether bytes read from it were handed out. A network file
  // system that loses its connection answers reads with an early end and
  // reports the failure only at the close.
  int64_t open_size = -1;
  bool used = false;
  // Where the reads stand (-1: not known, for good once the descriptor was
  // handed out), so that an end met at the open-time size needs no host call
  // to tell.
  int64_t pos = 0;
  PrinterSink printer;
  // A file opened: its DOS name and host name, for a copy that keeps the name.
  Name11 dos_name{};
  std::string host_name;
  // A file created: the host path of its directory, to tell a full disk at the close.
  std::string host_dir;
  // A create over an existing file whose new contents go to a temporary, renamed
  // over the old file at the close; `view` and `view_name` are the old entry's
  // directory view and DOS name, kept true without a re-read.
  std::optional<Replacement> replacement;
  DirView* view = nullptr;
  Name11 view_name{};
  // A file made, or written in place, through this handle (no replacement): a
  // handle of the directory its entry stands in, the entry's host name, and
  // the entry's identity when it was there before (a new entry's is the
  // file's own). FileDiscard drops that entry from that directory, also when
  // another program has renamed the directory away meanwhile, and only while
  // the entry is still the one written; `view` and `view_name` name it in the
  // directory's view.
  int entry_dir = -1;
  std::string entry_name;
  HostIdentity entry_id;
};

std::vector<Handle> g_handles;
int g_last_error = 0;

int Fail(int dos_error) {
  g_last_error = dos_error;
  return -1;
}

enum class Device { kNone, kNul, kCon, kPrn, kOther };

// The device a name stands for, in any directory and with any extension.
Device DeviceOf(std::string_view name) {
  size_t cut = name.find_last_of("\\/:");
  std::string base(cut == std::string_view::npos ? name : name.substr(cut + 1));
  base = base.substr(0, base.find('.'));
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (base == "NUL") return Device::kNul;
  if (base == "CON") return Device::kCon;
  if (base == "PRN" || base == "LPT1") return Device::kPrn;
  if (IsDeviceName(base)) return Device::kOther;
  return Device::kNone;
}

std::string_view DropColon(std::string_view name) {
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  return name;
}

int NewHandle(const Handle& h) {
  for (size_t i = kFirstFileHandle; i < g_handles.size(); ++i) {
    if (g_handles[i].kind == Kind::kFree) {
      g_handles[i] = h;
      return static_cast<int>(i);
    }
  }
  if (g_handles.size() < kFirstFileHandle) g_handles.resize(kFirstFileHandle);
  g_handles.push_back(h);
  return static_cast<int>(g_handles.size() - 1);
}

Handle* Get(int handle) {
  if (handle < kFirstFileHandle || static_cast<size_t>(handle) >= g_handles.size()) return nullptr;
  Handle& h = g_handles[handle];
  return h.kind == Kind::kFree ? nullptr : &h;
}

int OpenDevice(Device d) {
  Handle h;
  switch (d) {
    case Device::kNul:
      h.kind = Kind::kNul;
      break;
    case Device::kCon:
      h.kind = Kind::kCon;
      break;
    case Device::kPrn: {
      int r = OpenPrinter(h.printer);
      if (r != 0) return Fail(r);
      h.kind = Kind::kPrinter;
      break;
    }
    default:
      return Fail(kErrAccessDenied);  // a device this host does not have
  }
  return NewHandle(h);
}

// The keyboard as a file: keys as the console gives them, up to and with the
// first Enter.
int ReadKeys(void* buf, unsigned count) {
  unsigned n = 0;
  auto* p = static_cast<uint8_t*>(buf);
  while (n < count) {
    p[n] = DirectConsoleInput();
    if (p[n++] == '\r') break;
  }
  return static_cast<int>(n);
}

bool ReadOnlyFile(const struct stat& st) { return !(st.st_mode & S_IWUSR); }

// Creates a new host entry for the DOS name in `loc` with `make` (which returns
// -1 with errno on failure); its host name is the DOS name in the configured case,
// or the other case when that host name is taken by an entry known under another
// DOS name. Returns 0 and the host name made, or a DOS error.
template <typename Make>
int MakeNew(Located& loc, Make make, std::string& host_name, const std::string& preferred = {}) {
  // A copy under its source's own DOS name keeps the source's host name, when no
  // entry of the directory has it.
  if (!preferred.empty()) {
    if (make(preferred) == 0) {
      host_name = preferred;
      return 0;
    }
    if (errno != EEXIST) return host::DosError(HostOpKind::kCreate);
  }
  std::string dotted = From11(loc.name);
  std::string first = HostNameForNew(dotted);
  for (const std::string& candidate : {first, dotted}) {
    if (make(candidate) == 0) {
      host_name = candidate;
      return 0;
    }
    // Whatever the host's reason, no entry was made: never report success.
    if (errno != EEXIST) return host::DosError(HostOpKind::kCreate);
    // An entry the view did not know: when it shows the new DOS name itself, the
    // name is taken; never make a second host entry under it.
    if (int taken = loc.parent->RecheckNewName(loc.name); taken != 0) return taken;
  }
  return kErrAccessDenied;
}

// The host name at the end of a host path.
std::string_view LastHostName(const std::string& host) {
  return std::string_view(host).substr(host.find_last_of('/') + 1);
}

// Removes the symbolic link `loc` names and makes a new file under its host
// name: O_EXCL and O_NOFOLLOW make sure that no link put there meanwhile is
// followed. The descriptor, or -1 with the DOS error set.
int ReplaceLink(Located& loc) {
  CheckWritable(loc);
  const int dir = loc.parent_fd.fd();
  if (host::UnlinkAt(dir, loc.host_name) != 0) return Fail(host::DosError(HostOpKind::kWrite));
  ForgetAttributeBits(loc.host);
  const int fd =
      host::OpenAt(dir, loc.host_name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666, true);
  if (fd < 0) {
    loc.parent->MarkGone(loc.name, dir);
    return Fail(host::DosError(HostOpKind::kCreate));
  }
  loc.parent->Bind(loc.name, loc.host_name, false, dir);
  return fd;
}

// Finds an existing entry that may be opened or deleted as a file, with its
// host status. 0, or the DOS error to fail with (a directory is access denied).
int LocateExisting(std::string_view name, Located& loc, struct stat& st,
                   LocateFor purpose = LocateFor::kLook) {
  const int r = Locate(name, loc, purpose);
  if (r != 0) return PathLookupError(r);
  if (loc.at_root) return kErrAccessDenied;
  if (loc.index < 0) return kErrFileNotFound;
  const int found = purpose == LocateFor::kChange
                        ? host::StatAt(loc.parent_fd.fd(), loc.host_name, st)
                        : host::Stat(loc.host, st);
  if (found != 0) return host::DosError(HostOpKind::kRead);
  if (S_ISDIR(st.st_mode)) return kErrAccessDenied;
  return 0;
}

// The answer for a read that found the end of a file opened for reading: 0
// when the file was read to the size it had when opened, else a failed read.
// An end before that size is a cut connection (whose error the file's status
// then shows) or a file cut short meanwhile: what was read is not the file.
int CheckWholeEnd(Handle& h) {
  if (h.open_size <= 0) return 0;
  const int64_t pos = h.pos >= 0 ? h.pos : host::PositionQuiet(h.fd);
  if (pos < 0 || pos >= h.open_size) return 0;
  struct stat st;
  if (host::FstatQuiet(h.fd, st) != 0) return Fail(host::DosError(HostOpKind::kRead));
  if (host::OnPseudoFileSystem(h.fd)) {
    h.open_size = -1;  // sizes there promise nothing
    return 0;
  }
  return Fail(kErrReadFault);
}

}  // namespace

int LastError() { return g_last_error; }

bool IsOpen(int handle) {
  return handle >= 0 && (handle < kFirstFileHandle || Get(handle) != nullptr);
}

namespace {

// The host descriptor of a handle that stands for a host file, or -1.
int FileDescriptorOf(int handle) {
  const Handle* h = Get(handle);
  if (!h) return -1;
  if (h->kind == Kind::kFile) return h->fd;
  if (h->kind == Kind::kPrinter && h->printer.command.empty()) return h->printer.fd;
  return -1;
}

}  // namespace

bool SameOpenFile(int a, int b) {
  const int fa = FileDescriptorOf(a), fb = FileDescriptorOf(b);
  if (fa < 0 || fb < 0) return false;
  struct stat sa, sb;
  if (host::FstatQuiet(fa, sa) != 0 || host::FstatQuiet(fb, sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int FileOpen(std::string_view name, int mode) {
  name = DropColon(name);
  if (mode < kOpenRead || mode > kOpenReadWrite) return Fail(kErrInvalidAccess);
  if (Device d = DeviceOf(name); d != Device::kNone) return OpenDevice(d);
  Located loc;
  struct stat st;
  int fd = -1;
  if (mode == kOpenRead) {
    // The open itself tells a file from a directory or a device, and its
    // status is the size the reads are held to: no look before it.
    int r = Locate(name, loc);
    if (r != 0) return Fail(PathLookupError(r));
    if (loc.at_root) return Fail(kErrAccessDenied);
    if (loc.index < 0) return Fail(kErrFileNotFound);
    fd = host::OpenRegular(loc.host, O_RDONLY, 0, false, st);
    if (fd < 0) return Fail(host::DosError(HostOpKind::kRead));
  } else {
    if (int r = LocateExisting(name, loc, st, LocateFor::kChange); r != 0) return Fail(r);
    CheckWritable(loc);
    if (ReadOnlyFile(st)) return Fail(kErrAccessDenied);
    fd = host::OpenAt(loc.parent_fd.fd(), loc.host_name, mode == kOpenWrite ? O_WRONLY : O_RDWR, 0,
                      false);
    if (fd < 0) return Fail(host::DosError(HostOpKind::kWrite));
  }
  Handle h;
  h.kind = Kind::kFile;
  h.fd = fd;
  if (mode == kOpenRead) h.open_size = static_cast<int64_t>(st.st_size);
  h.dos_name = loc.name;
  h.host_name = LastHostName(loc.host);
  return NewHandle(h);
}

namespace {

// True when the open descriptor `fd` reaches the host file whose status is `st`.
bool SameHostFile(const struct stat& st, int fd) {
  struct stat other;
  return host::FstatQuiet(fd, other) == 0 && st.st_dev == other.st_dev && st.st_ino == other.st_ino;
}

// Opens the existing regular file `loc` to be written from its start, in place.
// For a copy (`source_fd` >= 0) it is opened as it is and truncated only once it
// is known not to be the source: a hard link made to the source since the
// entry was looked at must not make the copy empty its own input. The
// descriptor, or -1 with the DOS error set.
int OpenInPlace(const Located& loc, int no_follow, int source_fd) {
  const int dir = loc.parent_fd.fd();
  if (source_fd < 0) {
    const int fd = host::OpenAt(dir, loc.host_name, O_RDWR | O_TRUNC | no_follow, 0, true);
    return fd < 0 ? Fail(host::DosError(HostOpKind::kCreate)) : fd;
  }
  const int fd = host::OpenAt(dir, loc.host_name, O_RDWR | no_follow, 0, true);
  if (fd < 0) return Fail(host::DosError(HostOpKind::kCreate));
  struct stat opened;
  if (host::FstatQuiet(fd, opened) == 0 && SameHostFile(opened, source_fd)) {
    host::Close(fd);
    return Fail(kErrSharingViolation);
  }
  if (host::TruncateOpen(fd) != 0) {
    const int err = errno;
    host::Close(fd);
    errno = err;
    return Fail(host::DosError(HostOpKind::kCreate));
  }
  return fd;
}

int CreateFile(std::string_view name, CreateLinks links, int copy_of) {
  name = DropColon(name);
  if (Device d = DeviceOf(name); d != Device::kNone) return OpenDevice(d);
  Located loc;
  int r = Locate(name, loc, LocateFor::kChange);
  if (r != 0) return Fail(PathLookupError(r));
  if (loc.at_root) return Fail(kErrAccessDenied);
  const int dir = loc.parent_fd.fd();
  const Handle* source = copy_of != 0 ? Get(copy_of) : nullptr;
  const int source_fd = source != nullptr && source->kind == Kind::kFile ? source->fd : -1;
  const bool replace_links = links == CreateLinks::kReplace;
  const int no_follow = replace_links ? O_NOFOLLOW : 0;
  Handle h;
  h.kind = Kind::kFile;
  h.written = true;
  int fd = -1;
  if (loc.index >= 0) {
    struct stat st;
    if (host::LstatAt(dir, loc.host_name, st) != 0) return Fail(host::DosError(HostOpKind::kRead));
    // The entry as it stands (a link itself, not its target).
    HostIdentity entry_id{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    const bool link = S_ISLNK(st.st_mode);
    if (link && !replace_links && host::StatAt(dir, loc.host_name, st) != 0)
      return Fail(host::DosError(HostOpKind::kRead));
    Replacement replacement;
    if (link && replace_links) {
      CheckWritable(loc);
      fd = BeginReplacement(dir, loc.host, loc.host_name, nullptr, replacement);
      if (fd < 0) {
        if ((fd = ReplaceLink(loc)) < 0) return -1;
        entry_id = {};  // a new file in the link's place: its identity is the file's
      }
    } else {
      // Never the file the copy reads, under whatever name it is reached.
      if (source_fd >= 0 && SameHostFile(st, source_fd)) return Fail(kErrSharingViolation);
      if (S_ISDIR(st.st_mode) || ReadOnlyFile(st)) return Fail(kErrAccessDenied);
      CheckWritable(loc);
      // A file of one name is replaced whole. A file with other hard links is
      // written in place, so that every name still reaches the new contents; a
      // link is followed and its target written in place, as it always was.
      if (!link && S_ISREG(st.st_mode) && st.st_nlink == 1)
        fd = BeginReplacement(dir, loc.host, loc.host_name, &st, replacement);
      if (fd < 0 && (fd = OpenInPlace(loc, no_follow, source_fd)) < 0) return -1;
    }
    h.view = loc.parent;
    h.view_name = loc.name;
    if (replacement.slot >= 0) {
      h.replacement = std::move(replacement);
    } else {
      h.entry_name = loc.host_name;
      h.entry_id = entry_id;
      h.entry_dir = loc.parent_fd.Release();
    }
  } else {
    CheckWritable(loc);
    std::string host_name;
    const std::string preferred =
        source != nullptr && source->dos_name == loc.name ? source->host_name : std::string();
    r = MakeNew(
        loc,
        [&](const std::string& candidate) {
          fd = host::OpenAt(dir, candidate, O_RDWR | O_CREAT | O_EXCL | no_follow, 0666, true);
          return fd < 0 ? -1 : 0;
        },
        host_name, preferred);
    if (r != 0) return Fail(r);
    loc.parent->Bind(loc.name, host_name, false, dir);
    host::StampWithFixedClock(loc.parent_host);  // the new entry changed its directory
    h.view = loc.parent;
    h.view_name = loc.name;
    h.entry_name = host_name;
    h.entry_dir = loc.parent_fd.Release();
  }
  h.fd = fd;
  h.host_dir = loc.parent_host;
  return NewHandle(h);
}

}  // namespace

int FileCreate(std::string_view name, CreateLinks links) { return CreateFile(name, links, 0); }

int FileCreateCopyOf(std::string_view name, int source) {
  return CreateFile(name, CreateLinks::kFollow, source);
}

int FileRead(int handle, void* buf, unsigned count) {
  Handle* h = Get(handle);
  if (!h) return handle == 0 ? ReadKeys(buf, count) : Fail(kErrInvalidHandle);
  switch (h->kind) {
    case Kind::kNul:
    case Kind::kPrinter:
      return 0;
    case Kind::kCon:
      return ReadKeys(buf, count);
    default:
      break;
  }
  const int n = ReadOutcome(ReadFromHost(h->fd, buf, count));
  if (n > 0) {
    h->used = true;
    if (h->pos >= 0) h->pos += n;
  }
  return n == 0 && count > 0 ? CheckWholeEnd(*h) : n;
}

int ReadOutcome(int64_t host_result) {
  if (host_result >= 0) return static_cast<int>(host_result);
  errno = static_cast<int>(-host_result);
  return Fail(host::DosError(HostOpKind::kRead));
}

int ReadEnd(int handle) {
  Handle* h = Get(handle);
  return h && h->kind == Kind::kFile ? CheckWholeEnd(*h) : 0;
}

int HostFileForReading(int handle) {
  Handle* h = Get(handle);
  if (!h || h->kind != Kind::kFile) return Fail(kErrInvalidHandle);
  h->used = true;
  h->pos = -1;
  return h->fd;
}

int FileWrite(int handle, const void* buf, unsigned count) {
  Handle* h = Get(handle);
  if (!h) {
    if (handle == 1 || handle == 2) {
      DirectConsoleWrite(std::string_view(static_cast<const char*>(buf), count));
      return static_cast<int>(count);
    }
    return Fail(kErrInvalidHandle);
  }
  switch (h->kind) {
    case Kind::kNul:
      return static_cast<int>(count);
    case Kind::kCon:
      DirectConsoleWrite(std::string_view(static_cast<const char*>(buf), count));
      return static_cast<int>(count);
    case Kind::kPrinter:
      if (int r = WritePrinter(h->printer, buf, count); r != 0) return Fail(r);
      return static_cast<int>(count);
    default:
      break;
  }
  h->written = true;
  h->pos = -1;
  return WriteOutcome(WriteToHost(h->fd, buf, count), count);
}

int WriteOutcome(int host_result, unsigned count) {
  if (host_result >= 0) return static_cast<int>(count);
  errno = -host_result;
  const int r = host::DosError(HostOpKind::kWrite);
  return Fail(r == kErrNone ? kErrDiskFull : r);
}

int HostFileForWriting(int handle) {
  Handle* h = Get(handle);
  if (!h || h->kind != Kind::kFile) return Fail(kErrInvalidHandle);
  h->written = true;
  h->pos = -1;
  return h->fd;
}

namespace {

// Kernel copies stay off for a pair of descriptors once the kernel refused one
// (file systems without it, or across file systems): the buffer path then tells
// end, read failure and write failure apart on its own.
struct {
  int from = -1, to = -1;
} g_buffered_pair;

// Whether the last failed FileTransfer failed on its write side.
bool g_transfer_write_failed = false;

int TransferThroughBuffer(int from, int to, void* buf, unsigned buf_size) {
  const int n = FileRead(from, buf, buf_size);
  if (n <= 0) return n;
  if (FileWrite(to, buf, static_cast<unsigned>(n)) != n) {
    g_transfer_write_failed = true;
    return -1;
  }
  return n;
}

}  // namespace

int FileTransfer(int from, int to, void* buf, unsigned buf_size) {
  g_transfer_write_failed = false;
  const Handle* in = Get(from);
  const Handle* out = Get(to);
  if (!in || !out) return Fail(kErrInvalidHandle);
  if (in->kind != Kind::kFile || out->kind != Kind::kFile) {
    return TransferThroughBuffer(from, to, buf, buf_size);
  }
  if (g_buffered_pair.from == in->fd && g_buffered_pair.to == out->fd) {
    const int n = TransferThroughBuffer(from, to, buf, buf_size);
    // The copy of this pair is over: the descriptors may be reused for a pair
    // the kernel can copy.
    if (n <= 0) g_buffered_pair = {};
    return n;
  }
  constexpr size_t kKernelChunk = 1 << 20;
  HostCall side = HostCall::kCount;
  const long n = host::CopyRange(in->fd, out->fd, kKernelChunk, side);
  Handle& source = g_handles[static_cast<size_t>(from)];
  if (n > 0) {
    source.used = true;
    if (source.pos >= 0) source.pos += n;
    return static_cast<int>(n);
  }
  // The kernel copy ended where the size at the open says the file ends: that
  // is the whole file, and no plain read is needed to confirm it.
  if (n == 0 && side == HostCall::kCount && source.open_size > 0 && source.pos >= source.open_size)
    return 0;
  // An end the seam made: no plain read confirms it.
  if (n == 0 && side == HostCall::kRead) return CheckWholeEnd(source);
  if (n < 0 && side == HostCall::kRead) return Fail(host::DosError(HostOpKind::kRead));
  if (n < 0 && side == HostCall::kWrite) {
    g_transfer_write_failed = true;
    const int r = host::DosError(HostOpKind::kWrite);
    return Fail(r == kErrNone ? kErrDiskFull : r);
  }
  // A refusal, or an end that a plain read must confirm (some file systems answer
  // 0 to the kernel copy for files that do have bytes).
  if (n < 0) g_buffered_pair = {in->fd, out->fd};
  return TransferThroughBuffer(from, to, buf, buf_size);
}

bool TransferWriteFailed() { return g_transfer_write_failed; }

namespace {

// Puts a closed replacement in the place of the file it replaces, and keeps
// the directory's view true without reading the directory again.
int FinishReplacing(Handle& closing) {
  Replacement& r = *closing.replacement;
  if (FinishReplacement(r) != 0) {
    const int dos_error = host::DosError(HostOpKind::kWrite);
    return Fail(dos_error == kErrNone ? kErrDiskFull : dos_error);
  }
  // The new file has a new file's hidden, system and archive bits, as a DOS
  // create gives them.
  ForgetAttributeBits(r.target);
  const size_t cut = r.target.find_last_of('/');
  host::StampWithFixedClock(cut == 0 ? std::string("/") : r.target.substr(0, cut));
  if (closing.view != nullptr) closing.view->Bind(closing.view_name, LastHostName(r.target), false);
  return 0;
}

// FileClose of a handle already taken from the table.
int CloseClosing(Handle& closing) {
  if (closing.kind == Kind::kPrinter) {
    if (int r = ClosePrinter(closing.printer); r != 0) return Fail(r);
  } else if (closing.kind == Kind::kFile) {
    // Test builds give what the program wrote one fixed time, for transcripts.
    if (closing.written) host::StampWithFixedClock(closing.fd);
    const int closed = host::Close(closing.fd);
    if (closed != 0 && closing.written) {
      // Network and quota file systems report late write failures here: the
      // file on disk may be short, so the close is a failed write. A file only
      // read loses nothing when its close fails. A short replacement never
      // takes the old file's place.
      const int err = errno;
      // An I/O error on a disk that has run full is the full disk (see
      // WriteToHost); looked at before a dropped replacement makes room.
      const bool full =
          err == EIO && !closing.host_dir.empty() && host::LacksRoom(closing.host_dir, kNearlyFull);
      if (closing.replacement) AbandonReplacement(*closing.replacement);
      if (full) return Fail(kErrDiskFull);
      errno = err;
      const int r = host::DosError(HostOpKind::kWrite);
      return Fail(r == kErrNone ? kErrDiskFull : r);
    }
    // A full disk or quota reported at the close is no loss for a file only read.
    if (closed != 0 && closing.used && errno != ENOSPC && errno != EDQUOT) {
      // A network file system reports a lost connection at the close of a file
      // it answered with an early end (or zeros): the bytes handed out may not
      // be the file's, so the close is a failed read.
      return Fail(host::DosError(HostOpKind::kRead));
    }
    if (closing.replacement) return FinishReplacing(closing);
  }
  return 0;
}

// Deletes the entry a file was made or written in place under (Handle::
// entry_dir, entry_name), when it is still `written` (unknown: whatever stands
// there, for a new file whose close already failed); the directory handle is
// closed. 0, or the DOS error (the critical ones throw).
int DropEntry(const Handle& closing, HostIdentity written) {
  struct stat now;
  // Another program may have put an entry of its own under the name since:
  // that one stays.
  if (host::LstatAt(closing.entry_dir, closing.entry_name, now) == 0 &&
      (!written.known() || HostIdentity{static_cast<uint64_t>(now.st_dev),
                                        static_cast<uint64_t>(now.st_ino)} == written)) {
    if (host::UnlinkAt(closing.entry_dir, closing.entry_name) == 0) {
      ForgetAttributeBits(closing.host_dir + "/" + closing.entry_name);
      if (closing.view != nullptr) closing.view->MarkGone(closing.view_name, closing.entry_dir);
    } else {
      const int err = errno;
      host::CloseDir(closing.entry_dir);
      errno = err;
      return host::DosError(HostOpKind::kWrite);
    }
  }
  host::CloseDir(closing.entry_dir);
  return 0;
}

int CloseHandle(int handle, bool drop_on_failure) {
  if (handle >= 0 && handle < kFirstFileHandle) return 0;
  Handle* h = Get(handle);
  if (!h) return Fail(kErrInvalidHandle);
  Handle closing = *h;
  *h = Handle{};  // the handle is free whatever the close says
  int r;
  try {
    r = CloseClosing(closing);
  } catch (const CriticalError&) {
    host::CloseDir(closing.entry_dir);
    throw;
  }
  if (r != 0 && drop_on_failure && closing.entry_dir >= 0) {
    // The error is the close's; a failed delete of the part changes nothing.
    const int err = LastError();
    try {
      DropEntry(closing, closing.entry_id);
    } catch (const CriticalError&) {
    }
    return Fail(err);
  }
  host::CloseDir(closing.entry_dir);
  return r;
}

}  // namespace

int FileClose(int handle) { return CloseHandle(handle, false); }

int FileFinish(int handle) { return CloseHandle(handle, true); }

int FileAbandon(int handle) {
  Handle* h = Get(handle);
  if (h == nullptr || !h->replacement) return FileClose(handle);
  Handle closing = *h;
  *h = Handle{};
  // What the close says no longer matters: the contents are dropped.
  host::Close(closing.fd);
  AbandonReplacement(*closing.replacement);
  return 0;
}

int FileDiscard(int handle) {
  Handle* h = Get(handle);
  if (h == nullptr || h->replacement || h->entry_dir < 0) return FileAbandon(handle);
  Handle closing = *h;
  *h = Handle{};
  HostIdentity written = closing.entry_id;
  struct stat st;
  if (!written.known() && host::FstatQuiet(closing.fd, st) == 0)
    written = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  // What the close says no longer matters: the contents are dropped.
  host::Close(closing.fd);
  if (!written.known()) {
    host::CloseDir(closing.entry_dir);
    return 0;
  }
  const int r = DropEntry(closing, written);
  return r != 0 ? Fail(r) : 0;
}

bool FileReplaces(int handle) {
  const Handle* h = Get(handle);
  return h != nullptr && h->replacement.has_value();
}

int64_t FileSizeAtOpen(int handle) {
  const Handle* h = Get(handle);
  return h != nullptr && h->kind == Kind::kFile ? h->open_size : -1;
}

int64_t FileSeek(int handle, int64_t offset, int origin) {
  Handle* h = Get(handle);
  if (!h) return Fail(kErrInvalidHandle);
  if (origin < kSeekSet || origin > kSeekEnd) return Fail(kErrInvalidFunction);
  if (h->kind != Kind::kFile) return 0;
  int whence = origin == kSeekSet ? SEEK_SET : origin == kSeekCur ? SEEK_CUR : SEEK_END;
  int64_t pos = host::Seek(h->fd, offset, whence);
  // A descriptor handed out to another thread keeps its position unknown.
  if (h->pos >= 0) h->pos = pos;
  if (pos < 0) return Fail(host::DosError(HostOpKind::kOther));
  return pos;
}

int FileDelete(std::string_view name) {
  name = DropColon(name);
  if (DeviceOf(name) != Device::kNone) return Fail(kErrAccessDenied);
  Located loc;
  struct stat st;
  const int r = LocateExisting(name, loc, st, LocateFor::kChange);
  const int dir = loc.parent_fd.fd();
  // A symbolic link to a directory is no directory of its own: deleting it
  // deletes the link and never touches what it points to.
  struct stat link;
  const bool dir_link = r == kErrAccessDenied && !loc.at_root && loc.index >= 0 &&
                        host::LstatAt(dir, loc.host_name, link) == 0 && S_ISLNK(link.st_mode);
  if (r != 0 && !dir_link) return Fail(r);
  // The read-only bit of a link is its target's; deleting the link leaves the
  // target as it is, so it needs no clearing first.
  if (!dir_link && ReadOnlyFile(st) &&
      !(host::LstatAt(dir, loc.host_name, link) == 0 && S_ISLNK(link.st_mode))) {
    return Fail(kErrAccessDenied);
  }
  CheckWritable(loc);
  if (host::UnlinkAt(dir, loc.host_name) != 0) return Fail(host::DosError(HostOpKind::kWrite));
  loc.parent->MarkGone(loc.name, dir);
  ForgetAttributeBits(loc.host);
  return 0;
}

int FileDeleteClearingAttributes(std::string_view name) {
  name = DropColon(name);
  if (DeviceOf(name) != Device::kNone) return Fail(kErrAccessDenied);
  Located loc;
  struct stat st;
  if (int r = LocateExisting(name, loc, st, LocateFor::kChange); r != 0) return Fail(r);
  CheckWritable(loc);
  const int dir = loc.parent_fd.fd();
  SavedAttributes saved;
  if (!SaveAttributesAt(dir, loc.host, loc.host_name, saved)) return Fail(kErrFileNotFound);
  if (struct stat link; host::LstatAt(dir, loc.host_name, link) == 0 && S_ISLNK(link.st_mode)) {
    // A link's attributes are its target's, which a delete of the link leaves alone.
    return FileDelete(name);
  }
  if (int r = ClearToArchiveAt(dir, loc.host, loc.host_name, saved); r != 0) return Fail(r);
  if (host::UnlinkAt(dir, loc.host_name) == 0) {
    loc.parent->MarkGone(loc.name, dir);
    ForgetAttributeBits(loc.host);
    return 0;
  }
  const int err = errno;
  RestoreAttributesAt(dir, loc.host, loc.host_name, saved);
  errno = err;
  return Fail(host::DosError(HostOpKind::kWrite));
}

int FileRename(std::string_view from, std::string_view to) {
  from = DropColon(from);
  to = DropColon(to);
  if (DeviceOf(from) != Device::kNone || DeviceOf(to) != Device::kNone)
    return Fail(kErrAccessDenied);
  // "." and ".." are the directory itself and its parent, not entries to rename.
  if (LastIsDotName(from) || LastIsDotName(to)) return Fail(kErrAccessDenied);
  Located src, dst;
  int r = Locate(from, src, LocateFor::kChange);
  if (r != 0) return Fail(PathLookupError(r));
  if (src.at_root) return Fail(kErrAccessDenied);
  if (src.index < 0) return Fail(kErrFileNotFound);
  r = Locate(to, dst, LocateFor::kChange);
  if (r != 0) return Fail(PathLookupError(r));
  if (dst.drive_index != src.drive_index) return Fail(kErrNotSameDevice);
  if (dst.at_root || dst.index >= 0) return Fail(kErrAccessDenied);
  struct stat st;
  if (host::StatAt(src.parent_fd.fd(), src.host_name, st) != 0)
    return Fail(host::DosError(HostOpKind::kRead));
  bool is_dir = S_ISDIR(st.st_mode);
  CheckWritable(src);
  CheckWritable(dst);
  std::string host_name;
  r = MakeNew(
      dst,
      [&](const std::string& candidate) {
        return host::RenameNoReplaceAt(src.parent_fd.fd(), src.host_name, dst.parent_fd.fd(),
                                       candidate);
      },
      host_name);
  if (r != 0) return Fail(r);
  src.parent->MarkGone(src.name, src.parent_fd.fd());
  dst.parent->Bind(dst.name, host_name, is_dir, dst.parent_fd.fd());
  MoveAttributeBits(src.host, JoinHost(dst.parent_host, host_name));
  if (is_dir) {
    ForgetIdentitiesUnder(src.host);
    ForgetIdentitiesUnder(JoinHost(dst.parent_host, host_name));
  }
  return 0;
}

}  // namespace dos
