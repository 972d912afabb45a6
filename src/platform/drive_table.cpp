#include "platform/drive_table.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/critical_error.h"
#include "platform/dos_error.h"
#include "platform/host_calls.h"

namespace dos {
namespace {

std::array<Drive, 26> g_drives;
int g_current = 2;

// The host directories of the `ro` mappings, by identity: a directory is the
// same whatever drive, link or bind mount reaches it.
std::vector<std::pair<dev_t, ino_t>> g_protected_roots;

}  // namespace

void ClearDriveTable() {
  g_drives = {};
  g_current = 2;
  g_protected_roots.clear();
}

Drive& DriveSlot(int index) { return g_drives[static_cast<size_t>(index)]; }

void AddProtectedRoot(const struct stat& st) {
  g_protected_roots.emplace_back(st.st_dev, st.st_ino);
}

bool AnyProtectedRoots() { return !g_protected_roots.empty(); }

bool IsProtectedRoot(const struct stat& st) {
  for (const auto& [dev, ino] : g_protected_roots)
    if (st.st_dev == dev && st.st_ino == ino) return true;
  return false;
}

Drive* GetDrive(int index) {
  if (index < 0 || index >= 26 || !g_drives[index].mapped) return nullptr;
  return &g_drives[index];
}

int CurrentDriveIndex() { return g_current; }
void SetCurrentDriveIndex(int index) { g_current = index; }

void CheckDriveReady(const Drive& drive) {
  struct stat st;
  CheckDriveReady(drive, st);
}

void CheckDriveReady(const Drive& drive, struct stat& st) {
  bool mount_root = false;
  if ((drive.mount_root ? host::StatMountRootQuiet(drive.root, st, mount_root)
                        : host::StatQuiet(drive.root, st)) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw CriticalError{kNotReady};
    host::DosError(HostOpKind::kRead);
    throw CriticalError{kNotReady};
  }
  if (!S_ISDIR(st.st_mode) || (drive.mount_root && !mount_root)) throw CriticalError{kNotReady};
}

namespace {

// CheckDriveReady of a drive whose root is open as `root_fd`: the status of
// that handle, which the root's view then takes as its look at the directory.
void CheckDriveReadyAt(const Drive& drive, int root_fd, struct stat& st) {
  bool mount_root = false;
  if ((drive.mount_root ? host::FstatMountRootQuiet(root_fd, st, mount_root)
                        : host::FstatQuiet(root_fd, st)) != 0) {
    host::DosError(HostOpKind::kRead);
    throw CriticalError{kNotReady};
  }
  if (!S_ISDIR(st.st_mode) || (drive.mount_root && !mount_root)) throw CriticalError{kNotReady};
}

}  // namespace

void CheckWritable(const Drive& drive) {
  if (drive.read_only) throw CriticalError{kWriteProtect};
}

void CheckWritable(const Located& loc) {
  CheckWritable(*loc.drive);
  if (loc.write_protected) throw CriticalError{kWriteProtect};
}

bool IsWriteProtectedRoot(int dirfd) {
  struct stat st;
  return AnyProtectedRoots() && host::FstatQuiet(dirfd, st) == 0 && IsProtectedRoot(st);
}

DirHandle& DirHandle::operator=(DirHandle&& o) noexcept {
  if (this != &o) {
    Reset(o.fd_);
    o.fd_ = -1;
  }
  return *this;
}

DirHandle::~DirHandle() { host::CloseDir(fd_); }

void DirHandle::Reset(int fd) {
  if (fd_ >= 0 && fd_ != fd) host::CloseDir(fd_);
  fd_ = fd;
}

std::string JoinHost(const std::string& dir, std::string_view name) {
  std::string s = dir;
  if (s.empty() || s.back() != '/') s += '/';
  s += name;
  return s;
}

bool EntryIsDirectory(const ViewEntry& e, const std::string& host) {
  if (e.flags & kEntryDir) return true;
  if (e.flags & kEntryNotDir) return false;
  struct stat st;
  if (host::Stat(host, st) != 0) {
    host::DosError(HostOpKind::kRead);
    return false;
  }
  return S_ISDIR(st.st_mode);
}

namespace {

// The change walk's step into `name` below the open directory `dir`, following
// a link as the user's own moves do; whether it is still the directory the
// program listed there is the next step's ViewAt. -1 when it is gone (the walk
// ends with "path not found"); a disk error throws.
int OpenCheckedDir(int dir, const std::string& name) {
  const int fd = host::OpenDirAt(dir, name, true);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP && errno != EACCES)
      host::DosError(HostOpKind::kRead);
    return -1;
  }
  return fd;
}

}  // namespace

int Locate(std::string_view dos_path, Located& out, LocateFor purpose) {
  int r = ResolveDosPath(dos_path, out.resolved);
  if (r != 0) return r;
  out.drive_index = out.resolved.drive;
  out.drive = GetDrive(out.drive_index);
  const bool change = purpose == LocateFor::kChange;
  const std::vector<std::string>& comps = out.resolved.components;
  std::string dir = out.drive->root;
  DirHandle dir_fd;
  // The look that tells the drive is ready is also the root view's look at
  // the root: one status a walk, not two.
  struct stat root_st;
  if (change) {
    dir_fd.Reset(host::OpenDir(dir));
    if (dir_fd.fd() < 0) {
      if (errno == ENOENT || errno == ENOTDIR) throw CriticalError{kNotReady};
      host::DosError(HostOpKind::kRead);
      throw CriticalError{kNotReady};  // a root that cannot be opened is no disk to change
    }
    CheckDriveReadyAt(*out.drive, dir_fd.fd(), root_st);
  } else {
    CheckDriveReady(*out.drive, root_st);
  }
  out.at_root = comps.empty();
  if (out.at_root) {
    out.host = dir;
    out.parent_fd = std::move(dir_fd);
    return 0;
  }
  for (size_t k = 0; k < comps.size(); ++k) {
    int err = 0;
    DirView* view =
        k == 0   ? (change ? ViewAtWithStatus(dir, dir_fd.fd(), root_st, err, LookAt::kChange)
                           : ViewOfWithStatus(dir, root_st, err))
        : change ? ViewAt(dir, dir_fd.fd(), err, LookAt::kChange)
                 : ViewOf(dir, err);
    if (!view) return kErrPathNotFound;
    Name11 n = To11(comps[k]);
    long i = view->Find(n);
    bool present = i >= 0 && !(view->at(static_cast<size_t>(i)).flags & kEntryGone);
    if (k + 1 == comps.size()) {
      out.parent_host = dir;
      out.parent = view;
      out.name = n;
      out.index = present ? i : -1;
      if (present) {
        out.host_name = view->HostName(static_cast<size_t>(i));
        out.host = JoinHost(dir, out.host_name);
        // The root of a write-protected tree is part of it: it is not removed
        // or renamed through another drive either.
        struct stat st;
        if (change && !out.write_protected && AnyProtectedRoots() &&
            host::StatAtQuiet(dir_fd.fd(), out.host_name, st) == 0 && IsProtectedRoot(st))
          out.write_protected = true;
      }
      out.parent_fd = std::move(dir_fd);
      return 0;
    }
    if (!present) return kErrPathNotFound;
    const std::string name = view->HostName(static_cast<size_t>(i));
    std::string next = JoinHost(dir, name);
    if (change) {
      DirHandle sub(OpenCheckedDir(dir_fd.fd(), name));
      if (sub.fd() < 0) return kErrPathNotFound;
      if (!out.write_protected && IsWriteProtectedRoot(sub.fd())) out.write_protected = true;
      dir_fd = std::move(sub);
    } else if (!EntryIsDirectory(view->at(static_cast<size_t>(i)), next)) {
      return kErrPathNotFound;
    }
    dir = std::move(next);
  }
  return kErrPathNotFound;
}

}  // namespace dos
