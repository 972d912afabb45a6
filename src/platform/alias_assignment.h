#pragma once
// The DOS names of a directory view being built. A host name that is a legal 8.3
// name once upper-cased keeps it unless an entry holds that DOS name already (host
// names in byte order decide among new entries); every other name, and host
// names whose base is a device name, gets an alias BASE~N.EXT, aliases taken in
// byte order of the host names with the smallest free N.

#include <cstddef>
#include <string>

#include "platform/pod_array.h"
#include "platform/view_entry.h"

namespace dos {

/// A view under construction: its records and the arena of the host names that
/// are not simply the DOS name in one case. Entries [0, listed) are the
/// directory's as listed; the ones after them are the tombstones carried over
/// from the view before.
struct ViewBuild {
  PodArray<char> arena;
  PodArray<ViewEntry> entries;
  size_t listed = 0;

  /// The host name of entry `i` when it lives in the arena.
  const char* ArenaName(size_t i) const { return arena.data() + entries[i].host_off; }
  /// The host name of entry `i`.
  std::string HostName(size_t i) const {
    const ViewEntry& e = entries[i];
    if (!(e.flags & kEntrySpelled)) return ArenaName(i);
    return SpelledHostName(e.dos, e.flags & kEntrySpelled);
  }
  /// Moves the host name of entry `i` into the arena, so that its DOS name can
  /// change; nothing when it lives there already.
  void StoreHost(size_t i) {
    if (!(entries[i].flags & kEntrySpelled)) return;
    const std::string h = HostName(i);
    entries[i].host_off = static_cast<uint32_t>(arena.size());
    arena.append(h.c_str(), h.size() + 1);
    entries[i].flags &= static_cast<uint8_t>(~kEntrySpelled);
  }
};

/// Settles the listed entries that hold a legal name (kEntryScratch) and kept no
/// binding (kEntryAssigned): each keeps its name unless a binding or a tombstone
/// holds it or a new entry whose host name comes first in byte order claims it
/// too; those that lose, and every listed entry without a legal name, are marked
/// kEntryNeedAlias with their host name in the arena. Clears kEntryAssigned and
/// kEntryScratch.
void ClaimLegalNames(ViewBuild& build);

/// Gives every entry marked kEntryNeedAlias the alias with the smallest N free,
/// in byte order of their host names, and clears the mark. Leaves the entries in
/// no particular order.
void AssignAliases(ViewBuild& build);

}  // namespace dos
