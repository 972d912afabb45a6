#pragma once
// Find first / find next over the 8.3 name view. The pattern's last component is
// matched in DOS's 11-byte blank-padded form ('?' matches any character, padding
// included); hidden, system and directory entries are returned only when the
// attribute mask asks for them, read-only and archive never filter, and the volume
// label only when the mask has 0x08 (at a drive root with a label). Entries come
// in byte order of their DOS names; "." and ".." come first below a root.
// A host entry is stat'ed only when it is returned or its attributes decide the
// match, so reading 1,024 entries of a huge directory stays cheap.

#include <cstdint>
#include <string_view>

namespace dos {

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
};

/// 4Eh: 0 when an entry was found; 2 (no file matched), 3 (path not found),
/// 15 (invalid drive) or 18 (no more files) otherwise.
int FindFirst(std::string_view pattern, uint8_t attr_mask, FindState& fs);

/// 4Fh: 0 when a further entry was found, 18 when there are no more.
int FindNext(FindState& fs);

}  // namespace dos
