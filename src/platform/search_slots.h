#pragma once
// The searches of find first / find next under way, one slot each. A FindState
// holds the number of its slot; several searches run at once (one per level of
// a tree walk).

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dir_view.h"
#include "platform/entry_looks.h"

namespace dos {

/// Where a search stands: the volume label, ".", "..", the directory's
/// entries, or at its end.
enum class SearchPhase { kLabel, kDot, kDotDot, kEntries, kDone };

// One running search. It remembers the last name it returned rather than a
// position, so it carries on correctly when the view is re-read under it.
struct Search {
  bool used = false;
  DirView* view = nullptr;
  std::string dir_host;
  Name11 pattern{};
  uint8_t mask = 0;
  SearchPhase phase = SearchPhase::kDone;
  bool at_root = false;
  std::string label;
  uint64_t generation = 0;
  size_t pos = 0;
  Name11 last{};
  bool has_last = false;
  bool walk = false;  // a tree walk's search
  dev_t dev = 0;      // the file system of the directory searched (tree walks)
  int dir_fd = -1;    // the directory searched, open (tree walks; the walk's)
  // A listing's own handle of the directory, through which its entries are
  // looked at (each look then resolves one name, not the whole path); -1 for
  // an exact-name find and where it could not be had (paths serve then).
  int look_fd = -1;
  // How many more entries the caller means to take (FindState::look_ahead),
  // and the looks made ahead at the entries it will come to.
  size_t look_ahead = 0;
  LooksAhead ahead;
};

/// A free slot, cleared and marked in use; its number.
int AcquireSlot();
/// Ends the search in `slot` (nothing for a number that names no slot): a tree
/// walk's search forgets the view of its directory (ForgetView) unless another
/// search still reads it.
void ReleaseSlot(int slot);
/// The search in `slot`, or nullptr when the number names no slot in use.
Search* SearchInSlot(int slot);

}  // namespace dos
