#pragma once
// Find first / find next over the 8.3 name view. The pattern's last component is
// matched in DOS's 11-byte blank-padded form ('?' matches any character, padding
// included); hidden, system and directory entries are returned only when the
// attribute mask asks for them, read-only and archive never filter, and the volume
// label only when the mask has 0x08 (at a drive root with a label). Entries come
// in byte order of their DOS names; "." and ".." come first below a root.
// A host entry is stat'ed only when it is returned or its attributes decide the
// match, so reading 1,024 entries of a huge directory stays cheap.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/attributes.h"
#include "platform/dos_error.h"

namespace dos {

/// A host entry's identity: its file system and its inode there. Zero when not
/// known.
struct HostIdentity {
  uint64_t dev = 0;
  uint64_t ino = 0;
  bool known() const { return ino != 0; }
  friend bool operator==(const HostIdentity&, const HostIdentity&) = default;
};

/// The find state (DOS's disk transfer area). The host search lives in the
/// platform and belongs to this record: several searches can run at once (one per
/// level of a tree walk). Not copyable; destroying it ends its search.
struct FindState {
  FindState() = default;
  ~FindState();
  FindState(const FindState&) = delete;
  FindState& operator=(const FindState&) = delete;

  int search = -1;     // platform's search slot; -1 when none
  uint8_t attr = 0;    // DOS attribute bits of the entry found
  uint16_t time = 0;   // DOS time word
  uint16_t date = 0;   // DOS date word
  uint64_t size = 0;   // size in bytes (0 for directories)
  char name[13] = {};  // DOS name, NUL-terminated: "NAME.EXT", ".", ".."

  // Set before FindFirst: how many entries the caller means to take at most
  // (0: no telling). A directory listing then looks at up to that many of its
  // entries at once instead of one per find; what each find answers, and
  // which calls count, stay as one at a time.
  size_t look_ahead = 0;

  // Filled by a tree walk's search (FindFirstInWalk): only the name and the
  // directory and label bits of `attr` (no stat or attribute read per file),
  // and `walk` for each entry; when the search ends, the view of the directory
  // is forgotten unless something other than a tree walk uses it
  // (KeepFoundName keeps what the walk showed).
  uint8_t walk = 0;  // kWalk* bits of the entry found
  // The identity of the directory searched (tree walks, from its listing), and
  // that of the directory entry found when it was looked at and is no link
  // (unknown otherwise), so a walk can tell a directory it is already inside.
  HostIdentity dir_id;
  HostIdentity found_id;
};

/// What a tree walk must know of an entry before it enters or changes it.
enum WalkBits : uint8_t {
  kWalkLink = 0x01,      // a symbolic link (to a directory or to anything else)
  kWalkOtherFs = 0x02,   // on another mounted file system than the directory holding it
  kWalkPseudoFs = 0x04,  // on a kernel pseudo file system (proc, sysfs, devtmpfs, cgroup, ...)
};

/// 4Eh: 0 when an entry was found; 2 (no file matched), 3 (path not found),
/// 15 (invalid drive) or 18 (no more files) otherwise.
int FindFirst(std::string_view pattern, uint8_t attr_mask, FindState& fs);

/// 4Fh: 0 when a further entry was found, 18 when there are no more.
int FindNext(FindState& fs);

/// The existence test: true when a find first for `name` with every attribute
/// bit (kAttrEvery) finds an entry, so hidden and system files, directories and the
/// volume label count too.
bool EntryExists(std::string_view name);

/// For the tree walk (tree_walk.h): a search of every entry ("*.*", every
/// attribute bit) of the directory open as `dirfd`, whose host path is
/// `host_dir`; entries are looked at through that handle only. Results as
/// FindFirst.
int FindFirstInWalk(const std::string& host_dir, int dirfd, bool at_root, const std::string& label,
                    FindState& fs);
/// FindFirstInWalk with the status of `dirfd` the walk has just looked at.
int FindFirstInWalk(const std::string& host_dir, int dirfd, const struct stat& st, bool at_root,
                    const std::string& label, FindState& fs);
/// The host name of the entry `fs` last found; empty when the search ended.
std::string FoundHostName(const FindState& fs);
/// The host name of the entry `fs` last found when it says more than the DOS
/// name (see HostNameSaysMore, long_names.h); empty when it does not, or when
/// the search ended.
std::string FoundLongName(const FindState& fs);
/// How many more entries FindNext would find for a search with every attribute
/// bit (kAttrEvery), counted in the view without a look at any of them: an entry
/// gone from the host since the directory was listed still counts. 0 when the
/// search ended.
long CountLeftToFind(const FindState& fs);
/// The walk removed the entry `fs` last found: its name names nothing now.
void ForgetFoundEntry(const FindState& fs);

/// The caller showed the name of the entry `fs` last found (a tree walk's find):
/// it stays bound to its host entry for the run, also when the walk forgets the
/// directory's view. Does nothing when the search has ended.
void KeepFoundName(const FindState& fs);

}  // namespace dos
