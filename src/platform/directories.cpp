/*
 * Serves the DOS calls for the current drive, directories and free space on top of host
 * directories. Path calls go through Locate, which finds the drive, the parent's view and the
 * entry; creating and removing then work on the open parent directory and record the result in
 * that view. Ordinary failures return DOS error numbers, while critical host errors leave as
 * CriticalError from host::DosError.
 */
#include "platform/directories.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/attribute_store.h"
#include "platform/critical_error.h"
#include "platform/dos_error.h"
#include "platform/drive_table.h"
#include "platform/fault_injection.h"
#include "platform/host_calls.h"

namespace dos {

int GetCurrentDisk() { return CurrentDriveIndex(); }

// An unknown drive changes nothing and returns the same count, so only GetCurrentDisk tells
// whether the switch happened.
int SelectDisk(int drive) {
  if (GetDrive(drive)) SetCurrentDriveIndex(drive);
  return DriveCount();
}

int GetCurrentDirectory(int drive, std::string& path) {
  // 0 means the current drive and 1 the first, so 3 looks up index 2.
  const Drive* d = GetDrive(drive == 0 ? CurrentDriveIndex() : drive - 1);
  if (!d) return kErrInvalidDrive;
  path.clear();
  // No leading backslash is written: components A and B give A\B, and the root gives an empty
  // string.
  for (size_t i = 0; i < d->cwd.size(); ++i) {
    if (i) path += '\\';
    path += d->cwd[i];
  }
  return 0;
}

int ChangeDirectory(std::string_view path) {
  // The user moves to a directory to look at it as it is now.
  FreshLook fresh;
  Located loc;
  int r = Locate(path, loc);
  if (r != 0) return kErrPathNotFound;
  if (!loc.at_root) {
    if (loc.index < 0) return kErrPathNotFound;
    if (int err = InjectedFault(HostCall::kChdir)) {
      // host::DosError works from errno, so the injected error has to be put there first.
      errno = err;
      host::DosError(HostOpKind::kRead);
      return kErrPathNotFound;
    }
    struct stat st;
    if (host::Stat(loc.host, st) != 0) {
      // Called for its throw on critical errors; the returned number is dropped.
      host::DosError(HostOpKind::kRead);
      return kErrPathNotFound;
    }
    if (!S_ISDIR(st.st_mode)) return kErrPathNotFound;
  }
  loc.drive->cwd = loc.resolved.components;
  return 0;
}

int MakeDirectory(std::string_view path) {
  Located loc;
  int r = Locate(path, loc, LocateFor::kChange);
  if (r != 0) return kErrPathNotFound;
  if (loc.at_root || loc.index >= 0) return kErrAccessDenied;
  if (IsDeviceName(From11(loc.name))) return kErrAccessDenied;
  CheckWritable(loc);
  const int dir = loc.parent_fd.fd();
  std::string dotted = From11(loc.name);
  for (const std::string& candidate : {HostNameForNew(dotted), dotted}) {
    std::string host = JoinHost(loc.parent_host, candidate);
    if (host::MkdirAt(dir, candidate) == 0) {
      host::StampWithFixedClock(host);
      // Both stamps come before Bind, which takes over the parent's time stamp; stamping later
      // would make the view look changed and cost a re-read.
      host::StampWithFixedClock(loc.parent_host);  // the new entry changed its directory
      loc.parent->Bind(loc.name, candidate, true, dir);
      ForgetIdentitiesUnder(host);
      return 0;
    }
    if (errno != EEXIST) return host::DosError(HostOpKind::kCreate);
    // 0 means the clash was with an entry under another DOS name, so the second spelling gets its
    // turn.
    if (int taken = loc.parent->RecheckNewName(loc.name); taken != 0) return taken;
  }
  return kErrAccessDenied;
}

int RemoveDirectory(std::string_view path) {
  Located loc;
  int r = Locate(path, loc, LocateFor::kChange);
  if (r != 0) return kErrPathNotFound;
  if (loc.at_root) return kErrCurrentDirectory;
  if (loc.index < 0) return kErrPathNotFound;
  const std::vector<std::string>& comps = loc.resolved.components;
  for (int i = 0; i < 26; ++i) {
    const Drive* d = GetDrive(i);
    if (d && i == loc.drive_index && d->cwd == comps) return kErrCurrentDirectory;
  }
  const int dir = loc.parent_fd.fd();
  struct stat st;
  if (host::LstatAt(dir, loc.host_name, st) != 0) {
    host::DosError(HostOpKind::kRead);
    return kErrPathNotFound;
  }
  // A symbolic link shown as a directory is removed as the link: what it points
  // to is never touched.
  const bool link = S_ISLNK(st.st_mode);
  // This overwrites st with the target's status, so the directory test below judges what the link
  // leads to.
  if (link && host::StatAt(dir, loc.host_name, st) != 0) {
    host::DosError(HostOpKind::kRead);
    return kErrPathNotFound;
  }
  if (!S_ISDIR(st.st_mode)) return kErrPathNotFound;
  CheckWritable(loc);
  if (link ? host::UnlinkAt(dir, loc.host_name) != 0 : host::RmdirAt(dir, loc.host_name) != 0) {
    int e = host::DosError(HostOpKind::kWrite);
    // A directory that is not empty (ENOTEMPTY) ends up here as access denied.
    return e == kErrFileNotFound ? kErrPathNotFound : kErrAccessDenied;
  }
  loc.parent->MarkGone(loc.name, dir);
  ForgetAttributeBits(loc.host);
  if (!link) ForgetIdentitiesUnder(loc.host);
  return 0;
}

DiskFreeSpace GetDiskFreeSpace(int drive) {
  DiskFreeSpace out;
  const Drive* d = GetDrive(drive == 0 ? CurrentDriveIndex() : drive - 1);
  if (!d) return out;
  CheckDriveReady(*d);
  out.valid = true;
  if (!d->size || !d->free) {
    struct statvfs sv;
    if (host::Statvfs(d->root, sv) != 0) {
      host::DosError(HostOpKind::kRead);
    } else {
      // Widening before the multiplication keeps the product in 64 bits.
      out.total_bytes = static_cast<uint64_t>(sv.f_blocks) * sv.f_frsize;
      out.free_bytes = static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize;
    }
  }
  // Configured figures win one by one: with only size set, free space still comes from the host.
  if (d->size) out.total_bytes = *d->size;
  if (d->free) out.free_bytes = *d->free;
  return out;
}

}  // namespace dos
