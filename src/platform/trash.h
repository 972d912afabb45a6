#pragma once
// The desktop's trash, laid out as the freedesktop.org trash tools expect it,
// so that D can move a file or a whole tree there instead of deleting it, and
// the desktop's file managers and the trash tools list and restore it.
//
// A trash is a directory holding files/ (the entries themselves) and info/ (one
// NAME.trashinfo per entry: its original path and when it was deleted). Each
// file system has its own, as a rename never crosses file systems:
//  - the home trash, $XDG_DATA_HOME/Trash (default ~/.local/share/Trash), for
//    what lies on the file system of the home trash;
//  - else $topdir/.Trash/$uid, where $topdir is the mount point of the entry's
//    file system and $topdir/.Trash a directory (no link) with the sticky bit
//    that the administrator made;
//  - else $topdir/.Trash-$uid, made 0700 when missing, refused when it is not a
//    directory of the user's own with mode 0700 (a link included).
// Every directory on the way is opened without following links and checked,
// so no entry of the tree can turn a trash into somewhere else.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

/// Reads the value of FILEWARD_TRASH (nullptr when it is not set): "on" turns
/// the trash on, unset leaves it off. False with a one-line `error` for any
/// other value; the setting is then left as it was.
bool ReadTrashSetting(const char* value, std::string& error);

/// Whether D moves entries to the trash (FILEWARD_TRASH=on).
bool TrashEnabled();
/// Turns the trash on or off (the setting's reading; tests).
void SetTrashEnabled(bool on);

/// What TrashFile and TrashDirectory return when the entry's file system has no
/// trash that may be used: a write-protected drive, no usable top directory, a
/// trash directory refused by the rules above, one that cannot be made or
/// written. Nothing has been changed then.
inline constexpr int kNoTrashHere = -1;

/// Moves the file `dos_path` to the trash of its file system. 0 when it is
/// there; kNoTrashHere; else the DOS error number of the refusal, as for a delete:
/// 2 (no such file), 3 (path not found), 5 (a directory, a file the disk
/// refuses to move, or a read-only file unless `even_read_only`). Throws
/// CriticalError as the host's answer to the move says.
int TrashFile(std::string_view dos_path, bool even_read_only);

/// Moves the directory `dos_path` with everything below it to the trash of its
/// file system, in one rename (a symbolic link to a directory goes as the
/// link). 0 when it is there; kNoTrashHere (before the directory is looked into);
/// else the DOS error number, as for a removal: 3 (path not found, not a
/// directory), 5 (it holds entries and `even_full` is not set, or the disk
/// refuses to move it), 16 (a drive's root or current directory).
int TrashDirectory(std::string_view dos_path, bool even_full);

// The host side, on directory handles, for the two above and for tests.

/// Where a trash takes entries: its files/ and info/ directories, open, and the
/// host path that Path= lines are relative to ("" for the home trash, whose
/// Path= lines are absolute).
struct TrashCan {
  TrashCan() = default;
  TrashCan(TrashCan&& o) noexcept;
  TrashCan& operator=(TrashCan&& o) noexcept;
  TrashCan(const TrashCan&) = delete;
  TrashCan& operator=(const TrashCan&) = delete;
  ~TrashCan();
  bool ok() const { return files >= 0 && info >= 0; }

  int files = -1;
  int info = -1;
  dev_t device = 0;   // the file system of files/
  bool home = false;  // the home trash
  std::string top;    // a top directory's trash: the top directory's host path
};

/// The home trash's host path from $XDG_DATA_HOME (when set and absolute) or
/// $HOME (when set and absolute); "" when neither gives one.
std::string HomeTrashPath();

/// Opens the home trash at `trash_path` for entries of the file system
/// `device`: it, files/ and info/ are made (0700) when missing. False when the
/// home trash lies on another file system (looked at its nearest existing
/// directory) or cannot be made or opened.
bool OpenHomeTrash(const std::string& trash_path, dev_t device, TrashCan& can);

/// Opens the trash of the top directory `top_fd` (host path `top_path`) for the
/// user `uid`, by the rules of .Trash/$uid and .Trash-$uid above, making what
/// is missing. False when neither may be used.
bool OpenTopTrash(int top_fd, const std::string& top_path, uid_t uid, TrashCan& can);

/// The top directory of the file system holding the open directory `dirfd`,
/// whose host path is `dir_path` (absolute, no links): found by going up
/// through ".." until a mount root (or a change of device), never by a path
/// that could be swapped. Its handle in `top_fd` (the caller's to close) and
/// its host path in `top_path`; false when it cannot be had or its path does
/// not reach the same directory.
bool FindTopDirectory(int dirfd, const std::string& dir_path, int& top_fd, std::string& top_path);

/// How a move to the trash went.
enum class Trashed {
  kMoved,    // in files/, its NAME.trashinfo in info/
  kNoTrash,  // no trash of the entry's file system may be used; nothing changed
  kRefused,  // the entry could not be moved (errno says why); nothing changed
};

/// Moves `name` in the directory `dirfd` (host path `host_path`, absolute) to
/// the trash of its file system: the home trash `home_trash` ("" for none)
/// when the entry lies on its file system, else its top directory's. The name
/// it got in the trash goes to `trashed_as` when not null.
Trashed MoveToTrashAt(int dirfd, const std::string& name, const std::string& host_path,
                      const std::string& home_trash, std::string* trashed_as = nullptr);

/// Moves `name` in `dirfd` into the trash `can` under a free name (NAME, NAME.2,
/// NAME.3, ...): writes info/NAME.trashinfo first (O_EXCL), then renames the
/// entry to files/NAME, and removes the info file again when the rename fails.
/// `original` is the host path the info file names (absolute; for a top
/// directory's trash, made relative to it). EXDEV from the rename is Trashed::kNoTrash
/// with errno EXDEV (this trash is not on the entry's mount).
Trashed MoveIntoTrash(const TrashCan& can, int dirfd, const std::string& name,
                      const std::string& original, std::string* trashed_as = nullptr);

/// The text of a .trashinfo file: "[Trash Info]", "Path=" with `path`
/// percent-encoded (every byte but letters, digits, "-_.~/"), and
/// "DeletionDate=YYYY-MM-DDThh:mm:ss" of `when` in local time.
std::string TrashInfoText(std::string_view path, int64_t when);

}  // namespace dos
