#pragma once
// The 8.3 name view of one host directory. Each host directory the layer looks
// at gets a DirView (view_cache.h keeps them): every host entry with its one DOS
// name, sorted by the 11-byte form of that name, so finds walk it in order and
// lookups are a binary search.
//
// Names: see alias_assignment.h.
//
// Stability: a DOS name, once given to a host name, stays bound to it for the
// run. When the host entry goes away the binding stays as a tombstone: the name
// then names nothing (lookups find it "gone") and no other host entry gets it.
// An entry that comes back under the same host name gets its old DOS name back.
// Only the layer itself rebinds a name, when it creates or renames an entry
// under that name.
//
// Memory: one 16-byte record per entry, plus the host name in one arena only
// when it is not simply the DOS name in lower or upper case; a 100,000-entry
// directory costs about 3 MB. Both grow by realloc, which large blocks do in
// place, so reading a directory needs no second copy. Views live for the run,
// except those only a tree walk has read: a walk visits every directory of a
// drive, so when it leaves one, that view is forgotten (ForgetView) and only the
// names the walk showed stay bound, as a small view of those entries alone; the
// next read carries them over as it carries over every binding.
// Freshness: a view is re-read when the directory's modification time changed,
// or when it was read so soon after a change that a later change could carry
// the same time stamp. The layer's own creates, renames and deletes update the
// view in place and take the new time stamp, so copying into a huge directory,
// or deleting from one, never re-reads it after each file, also just after the
// directory was changed; a change by another program in the same clock tick as
// one of ours, or as our last read, shows at the next change.
// Identity: a view belongs to the directory it was listed from. When another
// directory stands at its path later, the view is not silently re-read from
// it: see FreshLook.

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_name.h"
#include "platform/pod_array.h"
#include "platform/view_entry.h"

namespace dos {

struct ViewBuild;

class DirView {
 public:
  explicit DirView(std::string host_dir) : path_(std::move(host_dir)) {}

  /// Brings the view up to date with the host. Returns 0, or the DOS error
  /// number when the directory cannot be listed (3 when it is gone, or when it
  /// was replaced by another directory since it was listed and no fresh look
  /// is running: see FreshLook). Throws CriticalError for the critical host
  /// errors.
  int Refresh();
  /// Refresh with the directory's status just looked at (`st`, of its path).
  int RefreshWithStatus(const struct stat& st) { return RefreshWith(st, -1, false, false); }
  /// Refresh from the open directory `dirfd`: the view then shows that very
  /// directory, whatever its path names now. 3 when it is not the directory
  /// the view was listed from (and no fresh look is running), unless `adopt`.
  /// With `trust_racy` a view read just after a change is kept as it is until
  /// the directory's time stamp moves.
  int RefreshAt(int dirfd, bool adopt = false, bool trust_racy = false);
  /// RefreshAt with the handle's status just looked at (`st`, of `dirfd`).
  int RefreshAtWithStatus(int dirfd, const struct stat& st, bool adopt = false,
                          bool trust_racy = false) {
    return RefreshWith(st, dirfd, adopt, trust_racy);
  }
  /// Whether the view was listed from the directory with this identity (true
  /// for a view not listed yet: nothing was looked at).
  bool ListedFrom(dev_t dev, ino_t ino) const {
    return !listed_ || adopt_next_ || (dev == dev_ && ino == ino_);
  }
  /// The layer removed or renamed the directory itself: whatever stands at its
  /// path next is taken as it is, without counting as a replaced directory.
  void ForgetIdentity() { adopt_next_ = true; }

  const std::string& path() const { return path_; }
  size_t size() const { return entries_.size(); }
  const ViewEntry& at(size_t i) const { return entries_[i]; }
  /// The host name of entry `i`.
  std::string HostName(size_t i) const;
  /// Changes whenever entries move (a re-read or a binding by the layer).
  uint64_t generation() const { return generation_; }
  /// The file system of the directory, as of the last Refresh.
  dev_t dev() const { return dev_; }
  /// The directory's inode, as of the last Refresh.
  ino_t ino() const { return ino_; }
  /// True once anything but a tree walk has used the view: it is kept whole.
  bool pinned() const { return pinned_; }
  void Pin() { pinned_ = true; }
  /// Keeps the binding of `dos` when the view is forgotten (its name was shown).
  void Keep(const Name11& dos);
  /// Drops every entry but the kept ones and makes the next Refresh read the
  /// directory again. False when nothing is kept (the view may go altogether).
  bool ShrinkToKept();

  /// Index of the entry with this DOS name (tombstones included), or -1.
  long Find(const Name11& dos) const;
  /// Index of the first entry whose DOS name is not below `dos`.
  size_t LowerBound(const Name11& dos) const;
  /// The DOS name of a live host entry, or nullopt.
  std::optional<Name11> DosNameOf(std::string_view host_name) const;

  /// Binds `dos` to `host_name` after the layer created or renamed an entry.
  /// `dirfd`, when not -1, is the directory open (for its new time stamp).
  void Bind(const Name11& dos, std::string_view host_name, bool is_dir, int dirfd = -1);
  /// Marks the entry named `dos` gone after the layer removed it.
  void MarkGone(const Name11& dos, int dirfd = -1);
  /// MarkGone for a tree walk's own delete. In a view only walks read (not
  /// pinned) the directory's new time stamp is not fetched: the walk goes on
  /// through the entries it holds, and whoever looks at the directory next reads
  /// it again. On a network drive that saves a round trip for every entry.
  void MarkGoneInWalk(const Name11& dos, int dirfd);
  /// Makes the next Refresh re-read the directory (the host showed us an entry
  /// the view did not know).
  void Invalidate() { invalid_ = true; }

  /// After the host refused a new entry's host name as taken: re-reads the
  /// directory and returns 0 when no live entry shows `dos` as its DOS name (the
  /// host name belongs to an entry known under another name, so the other case may
  /// be tried), 5 when one does now (the name is taken), or the DOS error of the
  /// re-read.
  int RecheckNewName(const Name11& dos);

 private:
  int RefreshWith(const struct stat& st, int dirfd, bool adopt, bool trust_racy);
  // Rebuild reads the directory anew in phases: the listing, the bindings
  // carried over from the view before, the names (alias_assignment.h), and
  // the records put in DOS name order as the view.
  void Rebuild(int dirfd);
  bool ReadListing(int dirfd, ViewBuild& build) const;
  void CarryOverBindings(ViewBuild& build) const;
  void Install(ViewBuild& build);
  void NoteOwnChange(int dirfd);
  void CountArenaNames();

  std::string path_;
  PodArray<char> arena_;
  PodArray<ViewEntry> entries_;
  bool listed_ = false;
  bool invalid_ = true;      // must be read again (a failed read, an unknown entry)
  bool racy_ = false;        // read so soon after a change that a later one could share its time
  bool adopt_next_ = false;  // the next look takes whatever directory it finds
  size_t arena_names_ = 0;   // entries whose host name lives in the arena
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  struct timespec mtime_ {};
  uint64_t generation_ = 0;
  bool pinned_ = false;
  PodArray<Name11> kept_;  // sorted
};

/// While one stands, directories that were replaced since the program looked
/// at them (another directory, or a link to one, now stands at their path) are
/// taken as they are now: the re-read of the table and a change of directory
/// look afresh, as the user asked. Outside one, every look and change through
/// a replaced directory fails as "path not found", so nothing is read or
/// changed in a directory other than the one the user was shown.
class FreshLook {
 public:
  FreshLook();
  ~FreshLook();
  FreshLook(const FreshLook&) = delete;
  FreshLook& operator=(const FreshLook&) = delete;
};
/// True while a FreshLook stands.
bool FreshLookRunning();

}  // namespace dos
