#pragma once
// Looks at many entries of one listed directory at once. A directory read for
// the file table takes every entry's stored attributes (user.DOSATTRIB) and
// status, two host calls an entry that cost more than the rest of the read
// together; made one after the other they wait on each other, made on a few
// threads at once they overlap. The looks are made ahead of the search that
// uses them, but each answer is taken where the search comes to that entry,
// as if the call were made there: it is counted then, for the fault seam
// (host::TakeCallMadeAhead), so an injected fault hits the same entry whatever
// the threads' timing, and a look the search never comes to counts for
// nothing. Both calls only read, so one made and not used changes nothing.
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
  int stat_rc = -1;  // the status's answer and errno
  int stat_err = 0;
  struct stat st {};
};

/// The looks made ahead of one search, taken in order.
class LooksAhead {
 public:
  /// Makes the looks of `looks` (pos, name and read_attr filled, in the order
  /// of the view) in the directory `dirfd`, in place of any not yet taken.
  void Make(int dirfd, std::vector<EntryLook> looks);

  /// The look at the entry at `pos`, or nullptr when there is none; looks at
  /// entries before `pos` are passed over for good.
  EntryLook* At(size_t pos);

  /// True when no look is left to take.
  bool empty() const { return next_ >= looks_.size(); }

  /// Forgets every look (the view changed under the search, or it ended).
  void Drop();

 private:
  std::vector<EntryLook> looks_;
  size_t next_ = 0;
};

}  // namespace dos
