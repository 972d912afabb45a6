/*
 * Walks a directory tree downwards and back on open directory handles, so that listing and
 * deleting act on the directory that was checked, not on whatever a path reaches later. The walk
 * is a stack of levels: Begin pushes the top, Enter pushes a subdirectory found by FindFirst's
 * listing, Leave pops it, and the listing and both removals work on the deepest level. Handles of
 * outer levels may be closed to limit how many are open, and Leave gets them back through "..".
 * Begin must have returned true before the rest is called.
 */
#include "platform/tree_walk.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/attribute_store.h"
#include "platform/critical_error.h"
#include "platform/drive_table.h"
#include "platform/host_calls.h"
#include "platform/name_view.h"

namespace dos {
namespace {

HostIdentity IdentityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// A directory handle of the walk, or -1 when the entry is gone, is a link or is
// no directory: all of them are passed over. Other failures are disk errors.
int OpenForWalk(int dirfd, const std::string& name) {
  // A directory the user has no right to open also gives a plain -1, so the walk goes on past it.
  const int fd = host::OpenDirAt(dirfd, name, false);
  if (fd < 0 && errno != ENOENT && errno != ENOTDIR && errno != ELOOP && errno != EACCES &&
      errno != EPERM)
    host::DosError(HostOpKind::kRead);
  return fd;
}

}  // namespace

TreeWalk::~TreeWalk() {
  for (Level& l : levels_) host::CloseDir(l.fd);
}

// The level is pushed only at the very end, so a false return leaves the stack as it was.
bool TreeWalk::Begin(std::string_view dos_dir) {
  Located loc;
  if (Locate(dos_dir, loc, LocateFor::kChange) != 0) return false;
  if (mode_ == WalkMode::kDelete) CheckWritable(loc);
  label_ = loc.drive->label;
  Level top;
  struct stat st;
  if (loc.at_root) {
    top.host = loc.host;
    top.fd = loc.parent_fd.Release();  // the walk holds the root's handle now
    top.at_root = true;
  } else {
    if (loc.index < 0) return false;
    const int parent = loc.parent_fd.fd();
    struct stat parent_st;
    bool mount_root = false;
    if (host::FstatQuiet(parent, parent_st) != 0) return false;
    if (host::StatMountRootAt(parent, loc.host_name, st, mount_root) != 0) {
      if (errno != ENOENT) host::DosError(HostOpKind::kRead);
      return false;
    }
    if (!S_ISDIR(st.st_mode)) return false;  // a link is never gone through
    // A bind mount can show the same device number as its parent, hence the test for a mount root
    // too. Only a deleting walk refuses to start there.
    const bool other_fs = mount_root || st.st_dev != parent_st.st_dev;
    if (mode_ == WalkMode::kDelete && other_fs) return false;
    top.fd = OpenForWalk(parent, loc.host_name);
    if (top.fd < 0) return false;
    struct stat opened;
    // The entry may have been replaced between the look and the open, so both must show the same
    // device and inode.
    if (host::FstatQuiet(top.fd, opened) != 0 || opened.st_dev != st.st_dev ||
        opened.st_ino != st.st_ino) {
      host::CloseDir(top.fd);
      return false;
    }
    top.host = loc.host;
  }
  if (host::FstatQuiet(top.fd, st) != 0) {
    host::CloseDir(top.fd);
    return false;
  }
  top.id = IdentityOf(st);
  top.status = st;
  top.fresh_status = true;
  levels_.push_back(std::move(top));
  return true;
}

int TreeWalk::FindFirst(FindState& fs) {
  Level& here = levels_.back();
  const std::string label = here.at_root ? label_ : std::string();
  // The status taken at opening serves one listing only; a later one goes without it, as it may be
  // out of date.
  if (here.fresh_status) {
    here.fresh_status = false;
    return FindFirstInWalk(here.host, here.fd, here.status, here.at_root, label, fs);
  }
  return FindFirstInWalk(here.host, here.fd, here.at_root, label, fs);
}

// Makes room for one more level, closing from the outermost inwards. If kMaxOpenLevels were 4 with
// 4 open, one is closed and Enter's push brings the count back to 4.
void TreeWalk::LetGoAbove() {
  size_t open = 0;
  for (const Level& l : levels_) open += l.fd >= 0 ? 1 : 0;
  for (size_t i = 0; i < levels_.size() && open >= kMaxOpenLevels; ++i) {
    if (levels_[i].fd < 0) continue;
    host::CloseDir(levels_[i].fd);
    levels_[i].fd = -1;
    --open;
  }
}

bool TreeWalk::Enter(const FindState& fs) {
  if (!fs.found_id.known()) return false;
  // A directory already on the path down, as a mount can produce, would be entered without end.
  for (const Level& l : levels_)
    if (l.id == fs.found_id) return false;
  const std::string name = FoundHostName(fs);
  if (name.empty()) return false;
  Level& here = levels_.back();
  const int fd = OpenForWalk(here.fd, name);
  if (fd < 0) return false;
  struct stat st;
  if (host::FstatQuiet(fd, st) != 0 || IdentityOf(st) != fs.found_id) {
    host::CloseDir(fd);  // not the directory the listing showed
    return false;
  }
  if (mode_ == WalkMode::kDelete && IsWriteProtectedRoot(fd)) {
    // The handle is in no level yet, so the destructor would not close it after the throw.
    host::CloseDir(fd);
    throw CriticalError{kWriteProtect};
  }
  Level sub;
  sub.host = JoinHost(here.host, name);
  sub.fd = fd;
  sub.id = IdentityOf(st);
  sub.status = st;
  sub.fresh_status = true;
  LetGoAbove();
  levels_.push_back(std::move(sub));
  return true;
}

// Needs a level above the current one. A let-go parent is reopened from the child, and accepted
// only if its identity matches, since the child may have been moved meanwhile. On false the parent
// stays without a handle, and removals there do nothing.
bool TreeWalk::Leave() {
  Level child = std::move(levels_.back());
  levels_.pop_back();
  Level& parent = levels_.back();
  bool back = true;
  if (parent.fd < 0 && child.fd >= 0) {
    const int fd = OpenForWalk(child.fd, "..");
    struct stat st;
    if (fd >= 0 && host::FstatQuiet(fd, st) == 0 && IdentityOf(st) == parent.id) {
      parent.fd = fd;
    } else {
      host::CloseDir(fd);
    }
  }
  host::CloseDir(child.fd);
  if (parent.fd < 0) back = false;
  return back;
}

void TreeWalk::DeleteFile(const FindState& fs) {
  const Level& here = levels_.back();
  const std::string name = FoundHostName(fs);
  if (name.empty() || here.fd < 0) return;
  const std::string host = JoinHost(here.host, name);
  if (host::UnlinkAt(here.fd, name) == 0) {
    ForgetFoundEntry(fs);
    ForgetAttributeBits(host);
    return;
  }
  host::DosError(HostOpKind::kWrite);  // the critical ones throw
  // The attributes of a link are those of what it points to, which lies
  // outside the walk.
  if (fs.walk & kWalkLink) return;
  // Second try: the attributes are cleared and the unlink repeated; if it fails again they are put
  // back, so a file that stays keeps them.
  SavedAttributes saved;
  if (!SaveAttributesAt(here.fd, host, name, saved)) return;
  if (ClearToArchiveAt(here.fd, host, name, saved) != 0) return;
  if (host::UnlinkAt(here.fd, name) == 0) {
    ForgetFoundEntry(fs);
    ForgetAttributeBits(host);
    return;
  }
  // Restoring may change errno, which DosError needs from the unlink.
  const int err = errno;
  RestoreAttributesAt(here.fd, host, name, saved);
  errno = err;
  host::DosError(HostOpKind::kWrite);
}

// Call it after Leave, with the parent's listing entry. The host removes only an empty directory,
// so one where something stayed is left in place.
void TreeWalk::RemoveDirectory(const FindState& fs) {
  const Level& here = levels_.back();
  const std::string name = FoundHostName(fs);
  if (name.empty() || here.fd < 0) return;
  if (host::RmdirAt(here.fd, name) != 0) {
    host::DosError(HostOpKind::kWrite);  // the critical ones throw
    return;
  }
  const std::string host = JoinHost(here.host, name);
  ForgetFoundEntry(fs);
  ForgetAttributeBits(host);
  ForgetIdentitiesUnder(host);
}

}  // namespace dos
