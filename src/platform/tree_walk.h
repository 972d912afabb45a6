#pragma once
// Directory handles for a walk over a directory tree: the delete walk of a
// directory removal and the hunt. The walk goes down from directory to
// directory through handles it opened itself: each subdirectory is opened
// relative to the one above it, never through a symbolic link, and must still
// be the directory the listing showed (device and inode); every delete and
// removal is made relative to the handle of the directory holding the entry,
// never through a path worked out again from the drive's root. A directory
// replaced meanwhile (by a link, or by another directory) is passed over as
// one that cannot be read, so nothing outside the tree the walk began in is
// touched, whatever another program does meanwhile. Depth costs nothing extra:
// at most kMaxOpenLevels handles are held, the directories above them are let
// go and opened again through ".." on the way back, checked the same way.

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/find.h"

namespace dos {

enum class WalkMode {
  kDelete,  // empties the tree: stays on the file system it began on
  kHunt,    // searches it: goes into other mounts, not into the kernel's pseudo file systems
};

class TreeWalk {
 public:
  static constexpr size_t kMaxOpenLevels = 64;

  explicit TreeWalk(WalkMode mode) : mode_(mode) {}
  ~TreeWalk();
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;

  /// Opens the walk's top, the directory `dos_dir` ("D:" for the root of D).
  /// The directories above it are walked as for a change (each must still be
  /// the directory listed there) and the top itself is opened without following
  /// a link. False when the walk is not to begin: the top is gone or was
  /// replaced, is a link, or is another mount (delete mode) or a pseudo file
  /// system (hunt mode). A disk error throws CriticalError, and so does a delete
  /// walk in a write-protected tree.
  bool Begin(std::string_view dos_dir);

  /// Starts the search of every entry of the directory the walk stands in
  /// (FindNext goes on with it). As FindFirst.
  int FindFirst(FindState& fs);

  /// Goes down into the directory entry `fs` last found. False, and the walk
  /// stays where it is, when it cannot be entered: gone, a link, no longer the
  /// directory the listing showed, or one the walk is already inside (a bind
  /// mount of an ancestor). A delete walk that reaches a write-protected tree
  /// throws CriticalError(kWriteProtect).
  bool Enter(const FindState& fs);

  /// Goes back up to the directory above. False when that directory cannot be
  /// had again as it was (replaced meanwhile): its search is to end there.
  bool Leave();

  /// Deletes the file or link `fs` found in the current directory. A file the
  /// host refuses to delete has its attributes set to archive and is deleted
  /// again; when that fails too, it gets back the attributes it had. Failures
  /// are passed over.
  void DeleteFile(const FindState& fs);

  /// Removes the subdirectory `fs` found in the current directory (after the
  /// walk has come back from it); failures are passed over.
  void RemoveDirectory(const FindState& fs);

 private:
  struct Level {
    std::string host;  // host path, as a name for the views (it may be longer than the host takes)
    int fd = -1;       // the directory, open; -1 while let go
    HostIdentity id;
    bool at_root = false;
    // The handle's status as the walk checked it on the way in: the first
    // search of the directory takes it as its look, so it is not asked twice.
    struct stat status {};
    bool fresh_status = false;
  };
  void LetGoAbove();

  WalkMode mode_;
  std::vector<Level> levels_;
  std::string label_;
};

}  // namespace dos
