#pragma once
// Looks at many entries of one listed directory at once. A directory read for
// the file table takes every entry's stored attributes (user.DOSATTRIB) and
// status, two host calls an entry that cost more than the rest of the read
// together; made one after the other they wait on each other, made on a few
// threads at once they overlap. The looks are made ahead of the search that
// uses them, but each is taken, and each failure raised, where the search
// comes to that entry, as if the call were made there:
// - every call has the number it would have had one after the other (counted
//   for the fault seam by kind, in the order of the entries), so an injected
//   fault hits the same entry whatever the threads' timing;
// - the calls of looks that the search never takes (it ended, or the view
//   changed under it) are given back (ReturnCalls), so the counts after the
//   search are those of the calls it used.
// The threads make the two calls and nothing else; what an answer means
// (DosError, a critical error) is worked out on the search's own thread.

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

namespace dos {

/// One entry looked at ahead: what the search will ask, and the answers.
struct EntryLook {
  size_t pos = 0;          // the entry's place in the directory's view
  std::string name;        // its host name
  bool read_attr = false;  // false: the run keeps its bits in memory, nothing to read
  long attr_n = -1;        // the attribute read's answer, its errno and value
  int attr_err = 0;
  char attr[64] = {};
  int stat_rc = -1;        // the status's answer and errno
  int stat_err = 0;
  struct stat st {};
  bool attr_taken = false;  // the search has used the answer
  bool stat_taken = false;
};

/// The looks made ahead of one search, taken in order.
class LooksAhead {
 public:
  LooksAhead() = default;
  LooksAhead(LooksAhead&&) = default;
  LooksAhead& operator=(LooksAhead&&) = default;

  /// Makes the looks of `looks` (pos, name and read_attr filled) in the
  /// directory `dirfd`, replacing any looks not yet taken (given back first).
  void Make(int dirfd, std::vector<EntryLook> looks);

  /// The look at the entry at `pos`, or nullptr when there is none. Looks at
  /// entries before `pos` that were not taken are given back first.
  EntryLook* At(size_t pos);

  /// True when no look is left to take.
  bool empty() const { return next_ >= looks_.size(); }

  /// Gives back the calls of every look not taken, and forgets them all.
  void Drop();

 private:
  void GiveBack(EntryLook& look);

  std::vector<EntryLook> looks_;
  size_t next_ = 0;
};

/// Looks at fewer entries than this are made on the caller's thread alone.
constexpr size_t kLooksForThreads = 64;

}  // namespace dos
