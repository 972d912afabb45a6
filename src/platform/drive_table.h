#pragma once
// The drive table behind drives.h and the walk from a DOS path to a host entry,
// shared by the directory, find, file and attribute services. drives.cpp sets
// the table up from the mappings; drive_table.cpp keeps it.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"
#include "platform/name_view.h"

namespace dos {

struct Drive {
  bool mapped = false;
  std::string root;  // canonical host directory
  bool read_only = false;
  std::string label;  // upper case, at most 11 characters
  std::optional<uint64_t> size, free;
  std::vector<std::string> cwd;  // current directory, DOS components
  // The root was a mount of its own when mapped (a network or removable
  // file system): when it no longer is, the medium is gone.
  bool mount_root = false;
};

/// For the set-up of the table (InitDrives): every drive unmapped, C: the
/// current drive, no tree write-protected.
void ClearDriveTable();
/// The entry of drive `index` (0 to 25), mapped or not, for the set-up to fill.
Drive& DriveSlot(int index);
/// Makes the directory with the status `st` the root of a write-protected tree.
void AddProtectedRoot(const struct stat& st);
/// True when any tree is write-protected.
bool AnyProtectedRoots();
/// True when the directory with the status `st` is the root of a
/// write-protected tree (the same directory, whatever path reaches it).
bool IsProtectedRoot(const struct stat& st);

/// The drive with 0-based number `index`, or nullptr when it is not mapped.
Drive* GetDrive(int index);
int CurrentDriveIndex();
void SetCurrentDriveIndex(int index);

/// Throws CriticalError(kNotReady) when the drive's root directory is gone, or
/// was a mount root when mapped and is none now (its mount went away).
void CheckDriveReady(const Drive& drive);
/// CheckDriveReady that gives the root's status it looked at.
void CheckDriveReady(const Drive& drive, struct stat& st);
/// Throws CriticalError(kWriteProtect) on a `ro` drive.
void CheckWritable(const Drive& drive);

/// "/a/b" + "c" -> "/a/b/c"; "/" + "c" -> "/c".
std::string JoinHost(const std::string& dir, std::string_view name);

/// An open directory handle, closed when it goes.
class DirHandle {
 public:
  DirHandle() = default;
  explicit DirHandle(int fd) : fd_(fd) {}
  DirHandle(DirHandle&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  DirHandle& operator=(DirHandle&& o) noexcept;
  DirHandle(const DirHandle&) = delete;
  DirHandle& operator=(const DirHandle&) = delete;
  ~DirHandle();
  int fd() const { return fd_; }
  void Reset(int fd = -1);
  /// Gives the handle to the caller, who closes it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

/// How a path is walked. kLook: to read or look at what it names. kChange: to
/// change it; every directory on the way is opened in turn from the drive's
/// root, each must still be the directory the program listed there (a
/// directory replaced since, by another or by a link to one, ends the walk
/// with 3), and the directory holding the last component stays open in
/// `parent_fd`, so the change is made there and nowhere else.
enum class LocateFor { kLook, kChange };

/// A DOS path walked down to its last component.
struct Located {
  Drive* drive = nullptr;
  int drive_index = 0;
  ResolvedPath resolved;
  bool at_root = false;       // the path is the drive's root
  std::string parent_host;    // host directory holding the last component
  DirView* parent = nullptr;  // its view
  Name11 name{};              // the last component, 11-byte form
  long index = -1;            // its entry in `parent`, -1 when absent or gone
  std::string host;           // host path of the entry when present
  std::string host_name;      // its host name (last component) when present
  // kChange only: the directory holding the last component, open (at the root:
  // the root itself), and whether the path lies in a write-protected tree.
  DirHandle parent_fd;
  bool write_protected = false;
};

/// Resolves `dos_path` and walks it. Results: 0 (the last component may be
/// absent: `index` is -1 then); 3 when the path is malformed or a directory on
/// the way does not exist; 15 for an unmapped drive. Throws CriticalError when
/// the drive is not ready.
int Locate(std::string_view dos_path, Located& out, LocateFor purpose = LocateFor::kLook);

/// Throws CriticalError(kWriteProtect) when the located path lies in a
/// write-protected tree: on a `ro` drive, or in the host directory tree of a
/// `ro` mapping reached through any other drive. Needs LocateFor::kChange.
void CheckWritable(const Located& loc);

/// True when the open directory lies in the host tree of a `ro` mapping (it is
/// the root of one or below one; for the directories the program opens on its
/// way down from a drive's root, the caller tells that from the one above).
bool IsWriteProtectedRoot(int dirfd);

/// True when the view entry is a directory, asking the host when the listing
/// did not say. `host` is the entry's host path.
bool EntryIsDirectory(const ViewEntry& e, const std::string& host);

}  // namespace dos
