#include "platform/alias_assignment.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dos {
namespace {

// strcmp for host names in the arena, eight bytes at a time: the alias order of
// a big directory is one long sort of host names. Both names must be followed
// by at least eight readable bytes (the arena is padded before sorting).
int CompareHostNames(const char* a, const char* b) {
  for (;; a += 8, b += 8) {
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    // The lowest flagged byte of `nul` is exactly the first NUL of x.
    uint64_t nul = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
    if (x == y && nul == 0) continue;
    uint64_t diff = x ^ y;
    int d = diff ? __builtin_ctzll(diff) >> 3 : 8;  // first differing byte
    int z = nul ? __builtin_ctzll(nul) >> 3 : 8;    // first NUL of a
    if (z < d) return 0;                            // equal up to and with a's NUL
    return static_cast<unsigned char>(a[d]) < static_cast<unsigned char>(b[d]) ? -1 : 1;
  }
}

uint32_t Hash11(const Name11& n) {
  uint32_t h = 2166136261u;
  for (char c : n) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// Open-addressing set of DOS names, holding indices into the entry array being
// built; 4 bytes a slot, so it stays small beside the entries themselves.
class NameSet {
 public:
  NameSet(const PodArray<ViewEntry>& entries, size_t expected) : entries_(entries) {
    slots_.assign(expected + expected / 2 + 16, 0);
  }
  // Index holding `n`, or -1.
  long Find(const Name11& n) const {
    for (size_t i = Start(n);; i = Next(i)) {
      uint32_t s = slots_[i];
      if (s == 0) return -1;
      if (SameName(entries_[s - 1].dos, n)) return static_cast<long>(s - 1);
    }
  }
  // Adds entry `idx` (its name must not be in the set yet).
  void Insert(size_t idx) {
    size_t i = Start(entries_[idx].dos);
    while (slots_[i] != 0) i = Next(i);
    slots_[i] = static_cast<uint32_t>(idx + 1);
  }
  // Makes the slot that holds `from` hold `to` (same name).
  void Replace(size_t from, size_t to) {
    for (size_t i = Start(entries_[to].dos);; i = Next(i)) {
      if (slots_[i] == from + 1) {
        slots_[i] = static_cast<uint32_t>(to + 1);
        return;
      }
    }
  }

 private:
  size_t Start(const Name11& n) const {
    return (static_cast<uint64_t>(Hash11(n)) * slots_.size()) >> 32;
  }
  size_t Next(size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }
  const PodArray<ViewEntry>& entries_;
  std::vector<uint32_t> slots_;
};

// Moves the entries that need an alias to the end, in byte order of their host
// names (all of them in the arena), and returns the index of the first. Sorting
// the records in place needs no index array; the prefix all those names share
// is skipped when comparing.
size_t SortAliasesByHostName(ViewBuild& b) {
  PodArray<ViewEntry>& entries = b.entries;
  ViewEntry* mid = std::partition(entries.begin(), entries.end(),
                                  [](const ViewEntry& e) { return !(e.flags & kEntryNeedAlias); });
  const size_t first_alias = static_cast<size_t>(mid - entries.begin());
  const size_t total = entries.size();
  static constexpr char kPadding[8] = {};
  b.arena.append(kPadding, sizeof kPadding);
  size_t common = 0;
  if (first_alias < total) {
    const char* first = b.ArenaName(first_alias);
    common = std::strlen(first);
    for (size_t i = first_alias + 1; i < total && common > 0; ++i) {
      const char* h = b.ArenaName(i);
      size_t k = 0;
      while (k < common && h[k] == first[k]) ++k;
      common = k;
    }
  }
  const char* arena = b.arena.data();
  std::sort(mid, entries.end(), [&](const ViewEntry& x, const ViewEntry& y) {
    return CompareHostNames(arena + x.host_off + common, arena + y.host_off + common) < 0;
  });
  return first_alias;
}

}  // namespace

void ClaimLegalNames(ViewBuild& b) {
  PodArray<ViewEntry>& entries = b.entries;
  const size_t listed = b.listed, total = entries.size();
  {
    NameSet taken(entries, total);
    for (size_t i = listed; i < total; ++i) taken.Insert(i);
    for (size_t i = 0; i < listed; ++i) {
      if (entries[i].flags & kEntryAssigned) taken.Insert(i);
    }
    for (size_t i = 0; i < listed; ++i) {
      uint8_t& f = entries[i].flags;
      if (f & kEntryAssigned) {
        f &= static_cast<uint8_t>(~kEntryAssigned);
        continue;
      }
      if (!(f & kEntryScratch)) {
        f |= kEntryNeedAlias;
        continue;
      }
      long holder = taken.Find(entries[i].dos);
      if (holder < 0) {
        taken.Insert(i);
      } else if ((entries[holder].flags & kEntryScratch) &&
                 b.HostName(static_cast<size_t>(holder)) > b.HostName(i)) {
        taken.Replace(static_cast<size_t>(holder), i);
        b.StoreHost(static_cast<size_t>(holder));
        entries[holder].flags =
            static_cast<uint8_t>((entries[holder].flags & ~kEntryScratch) | kEntryNeedAlias);
      } else {
        b.StoreHost(i);
        f = static_cast<uint8_t>((f & ~kEntryScratch) | kEntryNeedAlias);
      }
    }
  }
  for (size_t i = 0; i < listed; ++i) entries[i].flags &= static_cast<uint8_t>(~kEntryScratch);
}

void AssignAliases(ViewBuild& b) {
  const size_t first_alias = SortAliasesByHostName(b);
  PodArray<ViewEntry>& entries = b.entries;
  const size_t total = entries.size();
  // Each alias takes the smallest free N. The hint cache only remembers where
  // the search for a base and extension stopped, so a long run of similar names
  // does not rescan its own aliases.
  NameSet taken(entries, total);
  for (size_t i = 0; i < first_alias; ++i) taken.Insert(i);
  struct Hint {
    Name11 key;
    unsigned next;
  };
  // Sized to the names that need an alias: a walk rebuilds thousands of
  // small views, and clearing 1,024 hints for each of them was a cost of its own.
  size_t hint_slots = 1;
  while (hint_slots < 1024 && hint_slots < 2 * (total - first_alias)) hint_slots *= 2;
  std::vector<Hint> hints(first_alias < total ? hint_slots : 0);
  std::string base, ext;
  for (size_t i = first_alias; i < total; ++i) {
    AliasParts(b.ArenaName(i), base, ext);
    Name11 key = MakeAlias(base, ext, 1);
    Hint& hint = hints[Hash11(key) & (hint_slots - 1)];
    unsigned n = (hint.next != 0 && hint.key == key) ? hint.next : 1;
    for (;; ++n) {
      entries[i].dos = n == 1 ? key : MakeAlias(base, ext, n);
      if (taken.Find(entries[i].dos) < 0) break;
    }
    taken.Insert(i);
    hint.key = key;
    hint.next = n + 1;
    entries[i].flags &= static_cast<uint8_t>(~kEntryNeedAlias);
  }
}

}  // namespace dos
