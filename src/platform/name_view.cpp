#include "platform/name_view.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>

#include "platform/dos_error.h"
#include "platform/host_calls.h"

namespace dos {
namespace {

bool g_upper_case_names = false;

// A time stamp this close to the moment of reading could be shared by a change
// made right after the read on file systems with coarse clocks.
constexpr long kRacyNanos = 50'000'000;

// Byte order of two 11-byte names without a call out to memcmp: the sort of a
// big directory spends most of its time here.
inline uint64_t Head(const Name11& n) {
  uint64_t v;
  std::memcpy(&v, n.data(), 8);
  return __builtin_bswap64(v);
}
inline uint32_t Tail(const Name11& n) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(n[8])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(n[9])) << 8) |
         static_cast<unsigned char>(n[10]);
}
inline bool SameName(const Name11& a, const Name11& b) {
  return Head(a) == Head(b) && Tail(a) == Tail(b);
}
bool NameLess(const Name11& a, const Name11& b) {
  uint64_t ha = Head(a), hb = Head(b);
  return ha != hb ? ha < hb : Tail(a) < Tail(b);
}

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

// One pass over a host name: true when, upper-cased, it is a legal 8.3 name
// that is not a device; `out` gets its 11-byte form and `spelling` tells whether
// the host name is that name in lower case, in upper case, or neither (0).
bool LegalName(const char* h, Name11& out, uint8_t& spelling) {
  out.fill(' ');
  bool lower = true, upper = true;
  int base = 0, ext = -1;
  for (const char* p = h; *p; ++p) {
    char c = *p;
    if (c == '.') {
      if (ext >= 0 || base == 0) return false;
      ext = 0;
      continue;
    }
    if (c >= 'a' && c <= 'z') {
      upper = false;
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      lower = false;
    } else if (!IsDosNameChar(static_cast<unsigned char>(c))) {
      return false;
    }
    if (ext < 0) {
      if (base == 8) return false;
      out[base++] = c;
    } else {
      if (ext == 3) return false;
      out[8 + ext++] = c;
    }
  }
  if (base == 0 || ext == 0) return false;
  std::string_view b(out.data(), 8);
  b = b.substr(0, b.find(' '));
  if (IsDeviceName(b)) return false;
  spelling = upper ? kEntryHostUpper : lower ? kEntryHostLower : 0;
  return true;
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

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool IsRacy(const struct timespec& mtime) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  long long diff = (static_cast<long long>(now.tv_sec) - mtime.tv_sec) * 1'000'000'000LL +
                   (now.tv_nsec - mtime.tv_nsec);
  return diff < kRacyNanos;
}

}  // namespace

int DirView::Refresh() {
  struct stat st;
  if (host::StatQuiet(path_, st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return kErrPathNotFound;
    return host::DosError(HostOpKind::kRead);
  }
  return RefreshWith(st, -1, false, false);
}

int DirView::RefreshAt(int dirfd, bool adopt, bool trust_racy) {
  struct stat st;
  if (host::FstatQuiet(dirfd, st) != 0) return host::DosError(HostOpKind::kRead);
  return RefreshWith(st, dirfd, adopt, trust_racy);
}

int DirView::RefreshWith(const struct stat& st, int dirfd, bool adopt, bool trust_racy) {
  if (!S_ISDIR(st.st_mode)) return kErrPathNotFound;
  const bool same_dir = st.st_dev == dev_ && st.st_ino == ino_;
  if (listed_ && !same_dir && !adopt && !adopt_next_ && !FreshLookRunning())
    return kErrPathNotFound;
  if (listed_ && same_dir && !invalid_ && (!racy_ || trust_racy) && SameTime(st.st_mtim, mtime_))
    return 0;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  mtime_ = st.st_mtim;
  invalid_ = true;  // until the read below has gone through
  Rebuild(dirfd);
  invalid_ = false;
  racy_ = IsRacy(mtime_);
  listed_ = true;
  adopt_next_ = false;
  return 0;
}

void DirView::Rebuild(int dirfd) {
  PodArray<char> arena;
  PodArray<ViewEntry> entries;
  {
    std::optional<host::DirReader> by_path, by_handle;
    if (dirfd >= 0)
      by_handle.emplace(dirfd);
    else
      by_path.emplace(path_);
    host::DirReader& reader = dirfd >= 0 ? *by_handle : *by_path;
    if (!reader.ok()) {
      host::DosError(HostOpKind::kRead);  // throws for critical errors
      // An ordinary failure (no permission): the directory lists as empty.
      entries_.clear();
      arena_names_ = 0;
      ++generation_;
      return;
    }
    host::DirEntry d;
    while (reader.Next(d)) {
      const char* n = d.name;
      if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
      ViewEntry e;
      uint8_t spelling = 0;
      if (LegalName(n, e.dos, spelling)) {
        e.flags = spelling | kEntryScratch;  // a legal name, still to be claimed
      } else {
        e.dos.fill(0);
      }
      if (d.type == DT_DIR)
        e.flags |= kEntryDir;
      else if (d.type != DT_UNKNOWN && d.type != DT_LNK)
        e.flags |= kEntryNotDir;
      if (!(e.flags & (kEntryHostLower | kEntryHostUpper))) {
        e.host_off = static_cast<uint32_t>(arena.size());
        arena.append(n, std::strlen(n) + 1);
      }
      entries.push_back(e);
    }
    if (errno != 0) host::DosError(HostOpKind::kRead);
  }
  const size_t listed = entries.size();
  // The host name of a new entry; entries that need an alias always have theirs
  // in the arena.
  auto arena_name = [&](size_t i) { return arena.data() + entries[i].host_off; };
  auto new_host = [&](size_t i) -> std::string {
    const ViewEntry& e = entries[i];
    if (!(e.flags & (kEntryHostLower | kEntryHostUpper))) return arena_name(i);
    std::string s = From11(e.dos);
    if (e.flags & kEntryHostLower) {
      for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return s;
  };
  auto store_host = [&](size_t i) {
    if (!(entries[i].flags & (kEntryHostLower | kEntryHostUpper))) return;
    std::string h = new_host(i);
    entries[i].host_off = static_cast<uint32_t>(arena.size());
    arena.append(h.c_str(), h.size() + 1);
    entries[i].flags &= static_cast<uint8_t>(~(kEntryHostLower | kEntryHostUpper));
  };

  // Carry over every binding of the old view: live entries keep their names,
  // vanished ones stay as tombstones.
  if (!entries_.empty()) {
    std::vector<uint32_t> old_by_host(entries_.size());
    std::vector<std::string> old_names(entries_.size());
    for (size_t i = 0; i < old_by_host.size(); ++i) {
      old_by_host[i] = static_cast<uint32_t>(i);
      old_names[i] = HostName(i);
    }
    // Equal host names (a tombstone beside the entry the layer re-created under
    // that name): the live binding comes first and is the one that carries over.
    auto gone = [&](uint32_t i) { return (entries_[i].flags & kEntryGone) != 0; };
    std::sort(old_by_host.begin(), old_by_host.end(), [&](uint32_t a, uint32_t b) {
      int c = old_names[a].compare(old_names[b]);
      return c != 0 ? c < 0 : (!gone(a) && gone(b));
    });
    std::vector<uint8_t> matched(entries_.size(), 0);
    for (size_t i = 0; i < listed; ++i) {
      std::string h = new_host(i);
      auto it =
          std::lower_bound(old_by_host.begin(), old_by_host.end(), h,
                           [&](uint32_t a, const std::string& key) { return old_names[a] < key; });
      if (it != old_by_host.end() && old_names[*it] == h && !matched[*it]) {
        matched[*it] = 1;
        if (entries[i].dos != entries_[*it].dos) {
          store_host(i);
          entries[i].dos = entries_[*it].dos;
        }
        entries[i].flags =
            static_cast<uint8_t>((entries[i].flags & ~kEntryScratch) | kEntryAssigned);
      }
    }
    for (size_t j = 0; j < entries_.size(); ++j) {
      if (matched[j]) continue;
      ViewEntry e = entries_[j];
      e.flags = kEntryGone;
      e.host_off = static_cast<uint32_t>(arena.size());
      arena.append(old_names[j].c_str(), old_names[j].size() + 1);
      entries.push_back(e);
    }
  }
  const size_t total = entries.size();

  // Legal names first. Among new entries with the same upper-cased name the
  // host name first in byte order wins; the others get aliases below.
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
                 new_host(static_cast<size_t>(holder)) > new_host(i)) {
        taken.Replace(static_cast<size_t>(holder), i);
        store_host(static_cast<size_t>(holder));
        entries[holder].flags =
            static_cast<uint8_t>((entries[holder].flags & ~kEntryScratch) | kEntryNeedAlias);
      } else {
        store_host(i);
        f = static_cast<uint8_t>((f & ~kEntryScratch) | kEntryNeedAlias);
      }
    }
  }
  for (size_t i = 0; i < listed; ++i) entries[i].flags &= static_cast<uint8_t>(~kEntryScratch);

  // The entries that need an alias go to the end, in byte order of their host
  // names (all of them in the arena). Sorting the records in place needs no
  // index array; the prefix all those names share is skipped when comparing.
  ViewEntry* mid = std::partition(entries.begin(), entries.end(),
                                  [](const ViewEntry& e) { return !(e.flags & kEntryNeedAlias); });
  const size_t first_alias = static_cast<size_t>(mid - entries.begin());
  static constexpr char kPadding[8] = {};
  arena.append(kPadding, sizeof kPadding);
  size_t common = 0;
  if (first_alias < total) {
    const char* first = arena_name(first_alias);
    common = std::strlen(first);
    for (size_t i = first_alias + 1; i < total && common > 0; ++i) {
      const char* h = arena_name(i);
      size_t k = 0;
      while (k < common && h[k] == first[k]) ++k;
      common = k;
    }
  }
  std::sort(mid, entries.end(), [&](const ViewEntry& a, const ViewEntry& b) {
    return CompareHostNames(arena.data() + a.host_off + common,
                            arena.data() + b.host_off + common) < 0;
  });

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
    AliasParts(arena_name(i), base, ext);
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

  std::sort(entries.begin(), entries.end(),
            [](const ViewEntry& a, const ViewEntry& b) { return NameLess(a.dos, b.dos); });
  arena.ShrinkToFit();
  entries.ShrinkToFit();
  arena_ = std::move(arena);
  entries_ = std::move(entries);
  CountArenaNames();
  ++generation_;
}

void DirView::CountArenaNames() {
  arena_names_ = 0;
  for (const ViewEntry& e : entries_)
    arena_names_ += (e.flags & (kEntryHostLower | kEntryHostUpper)) ? 0 : 1;
}

std::string DirView::HostName(size_t i) const {
  const ViewEntry& e = entries_[i];
  if (!(e.flags & (kEntryHostLower | kEntryHostUpper))) return arena_.data() + e.host_off;
  std::string s = From11(e.dos);
  if (e.flags & kEntryHostLower) {
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return s;
}

long DirView::Find(const Name11& dos) const {
  size_t i = LowerBound(dos);
  if (i < entries_.size() && entries_[i].dos == dos) return static_cast<long>(i);
  return -1;
}

size_t DirView::LowerBound(const Name11& dos) const {
  auto it =
      std::lower_bound(entries_.begin(), entries_.end(), dos,
                       [](const ViewEntry& e, const Name11& k) { return NameLess(e.dos, k); });
  return static_cast<size_t>(it - entries_.begin());
}

std::optional<Name11> DirView::DosNameOf(std::string_view host_name) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!(entries_[i].flags & kEntryGone) && host_name == HostName(i)) return entries_[i].dos;
  }
  return std::nullopt;
}

void DirView::Bind(const Name11& dos, std::string_view host_name, bool is_dir, int dirfd) {
  // Another live binding with this host name can only be one the host dropped
  // behind our back (the name was free a moment ago): it is a tombstone now.
  std::string host_str(host_name);
  Name11 probe;
  uint8_t spelling = 0;
  bool legal = LegalName(host_str.c_str(), probe, spelling);
  auto drop_if_same = [&](ViewEntry& e) {
    if ((e.flags & kEntryGone) || e.dos == dos) return;
    uint8_t sp = e.flags & (kEntryHostLower | kEntryHostUpper);
    bool same =
        sp ? (legal && sp == spelling && e.dos == probe) : host_str == arena_.data() + e.host_off;
    if (same) e.flags |= kEntryGone;
  };
  // Most new host names are the DOS name in lower case: an entry holding that
  // host name under its own spelling is found by its DOS name. Entries whose
  // host name lives in the arena are compared one by one; a view keeps few of
  // them for names that could be typed as DOS names, but all of them must be
  // looked at.
  if (legal && spelling != 0) {
    if (long i = Find(probe); i >= 0) drop_if_same(entries_[static_cast<size_t>(i)]);
    if (arena_names_ > 0) {
      for (size_t i = 0; i < entries_.size(); ++i)
        if (!(entries_[i].flags & (kEntryHostLower | kEntryHostUpper))) drop_if_same(entries_[i]);
    }
  } else {
    for (size_t i = 0; i < entries_.size(); ++i) drop_if_same(entries_[i]);
  }
  ViewEntry e;
  e.dos = dos;
  e.flags = is_dir ? kEntryDir : kEntryNotDir;
  if (legal && spelling != 0 && probe == dos) {
    e.flags |= spelling;  // the host name is the DOS name in one case: no arena copy
  } else {
    e.host_off = static_cast<uint32_t>(arena_.size());
    arena_.append(host_name.data(), host_name.size());
    arena_.push_back(0);
  }
  auto in_arena = [](const ViewEntry& x) {
    return !(x.flags & (kEntryHostLower | kEntryHostUpper));
  };
  size_t i = LowerBound(dos);
  if (i < entries_.size() && entries_[i].dos == dos) {
    arena_names_ -= in_arena(entries_[i]) ? 1 : 0;
    entries_[i] = e;
  } else {
    entries_.insert_at(i, e);
  }
  arena_names_ += in_arena(e) ? 1 : 0;
  NoteOwnChange(dirfd);
}

void DirView::MarkGone(const Name11& dos, int dirfd) {
  long i = Find(dos);
  if (i >= 0) {
    uint8_t& f = entries_[static_cast<size_t>(i)].flags;
    f = static_cast<uint8_t>((f & (kEntryHostLower | kEntryHostUpper)) | kEntryGone);
  }
  NoteOwnChange(dirfd);
}

void DirView::MarkGoneInWalk(const Name11& dos, int dirfd) {
  if (pinned_) return MarkGone(dos, dirfd);
  long i = Find(dos);
  if (i >= 0) {
    uint8_t& f = entries_[static_cast<size_t>(i)].flags;
    f = static_cast<uint8_t>((f & (kEntryHostLower | kEntryHostUpper)) | kEntryGone);
  }
  ++generation_;
  invalid_ = true;
}

int DirView::RecheckNewName(const Name11& dos) {
  Invalidate();
  if (int err = Refresh(); err != 0) return err;
  long i = Find(dos);
  return (i >= 0 && !(entries_[static_cast<size_t>(i)].flags & kEntryGone)) ? 5 : 0;
}

void DirView::NoteOwnChange(int dirfd) {
  ++generation_;
  // The view already holds the change just made; take the directory's new time
  // stamp so the change does not cost a re-read. That holds also for a view
  // read just after a change: our own change is newer than the read, so a
  // change that could have shared the read's time stamp would have to share
  // ours too. A view that must be read again (invalid) stays so.
  struct stat st;
  const int r = dirfd >= 0 ? host::FstatQuiet(dirfd, st) : host::StatQuiet(path_, st);
  if (r == 0 && st.st_dev == dev_ && st.st_ino == ino_) {
    mtime_ = st.st_mtim;
    racy_ = false;
  }
}

template <typename T>
PodArray<T>& PodArray<T>::operator=(PodArray&& o) noexcept {
  if (this != &o) {
    std::free(data_);
    data_ = o.data_;
    size_ = o.size_;
    cap_ = o.cap_;
    o.data_ = nullptr;
    o.size_ = o.cap_ = 0;
  }
  return *this;
}

template <typename T>
PodArray<T>::~PodArray() {
  std::free(data_);
}

template <typename T>
void PodArray<T>::Reserve(size_t n) {
  if (n <= cap_) return;
  size_t cap = cap_ < 64 ? 64 : cap_ + cap_ / 2;
  if (cap < n) cap = n;
  void* p = std::realloc(data_, cap * sizeof(T));
  if (!p) throw std::bad_alloc();
  data_ = static_cast<T*>(p);
  cap_ = cap;
}

template <typename T>
void PodArray<T>::ShrinkToFit() {
  if (size_ == cap_ || size_ == 0) return;
  if (void* p = std::realloc(data_, size_ * sizeof(T))) {
    data_ = static_cast<T*>(p);
    cap_ = size_;
  }
}

template <typename T>
void PodArray<T>::append(const T* p, size_t n) {
  Reserve(size_ + n);
  std::memcpy(data_ + size_, p, n * sizeof(T));
  size_ += n;
}

template <typename T>
void PodArray<T>::insert_at(size_t i, const T& v) {
  Reserve(size_ + 1);
  std::memmove(data_ + i + 1, data_ + i, (size_ - i) * sizeof(T));
  data_[i] = v;
  ++size_;
}

template class PodArray<char>;
template class PodArray<ViewEntry>;
template class PodArray<Name11>;

void DirView::Keep(const Name11& dos) {
  const Name11* at = std::lower_bound(kept_.begin(), kept_.end(), dos, NameLess);
  if (at != kept_.end() && SameName(*at, dos)) return;
  kept_.insert_at(static_cast<size_t>(at - kept_.begin()), dos);
}

bool DirView::ShrinkToKept() {
  PodArray<char> arena;
  PodArray<ViewEntry> entries;
  for (size_t i = 0; i < entries_.size(); ++i) {
    ViewEntry e = entries_[i];
    if (!std::binary_search(kept_.begin(), kept_.end(), e.dos, NameLess)) continue;
    if (!(e.flags & (kEntryHostLower | kEntryHostUpper))) {
      const char* h = arena_.data() + e.host_off;
      e.host_off = static_cast<uint32_t>(arena.size());
      arena.append(h, std::strlen(h) + 1);
    }
    entries.push_back(e);
  }
  arena.ShrinkToFit();
  entries.ShrinkToFit();
  arena_ = std::move(arena);
  entries_ = std::move(entries);
  CountArenaNames();
  kept_.ShrinkToFit();
  invalid_ = true;
  ++generation_;
  return !entries_.empty();
}

namespace {

// Never destroyed: a search with static storage may end after other statics.
// Keyed by the view's own path, so that a hunt that keeps thousands of small
// views keeps each path once.
using ViewMap = std::unordered_map<std::string_view, std::unique_ptr<DirView>>;
ViewMap& Views() {
  static auto* views = new ViewMap;
  return *views;
}

// The view of `host_dir`, made (empty) when there is none yet.
std::unique_ptr<DirView>& Slot(const std::string& host_dir) {
  ViewMap& views = Views();
  if (auto it = views.find(host_dir); it != views.end()) return it->second;
  auto view = std::make_unique<DirView>(host_dir);
  const std::string_view key = view->path();
  return views.emplace(key, std::move(view)).first->second;
}

}  // namespace

DirView* ViewOf(const std::string& host_dir, int& dos_err, bool pin) {
  auto& slot = Slot(host_dir);
  if (pin) slot->Pin();
  dos_err = slot->Refresh();
  if (dos_err == 0) return slot.get();
  if (!slot->pinned() && slot->size() == 0) Views().erase(host_dir);
  return nullptr;
}

DirView* ViewOfWithStatus(const std::string& host_dir, const struct stat& st, int& dos_err) {
  auto& slot = Slot(host_dir);
  slot->Pin();
  dos_err = slot->RefreshWithStatus(st);
  return dos_err == 0 ? slot.get() : nullptr;
}

// A walk's look does not keep the view alive by itself: a walk visits every
// directory of a drive.
DirView* ViewAtWithStatus(const std::string& host_dir, int dirfd, const struct stat& st,
                          int& dos_err, LookAt look) {
  auto& slot = Slot(host_dir);
  if (look != LookAt::kWalk) slot->Pin();
  dos_err = slot->RefreshAtWithStatus(dirfd, st, look == LookAt::kWalk, look == LookAt::kChange);
  if (dos_err == 0) return slot.get();
  if (!slot->pinned() && slot->size() == 0) Views().erase(host_dir);
  return nullptr;
}

DirView* ViewAt(const std::string& host_dir, int dirfd, int& dos_err, LookAt look) {
  auto& slot = Slot(host_dir);
  if (look != LookAt::kWalk) slot->Pin();
  dos_err = slot->RefreshAt(dirfd, look == LookAt::kWalk, look == LookAt::kChange);
  if (dos_err == 0) return slot.get();
  if (!slot->pinned() && slot->size() == 0) Views().erase(host_dir);
  return nullptr;
}

namespace {
int g_fresh_looks = 0;
}  // namespace

FreshLook::FreshLook() { ++g_fresh_looks; }
FreshLook::~FreshLook() { --g_fresh_looks; }
bool FreshLookRunning() { return g_fresh_looks > 0; }

void ForgetIdentitiesUnder(const std::string& host_dir) {
  for (auto& [path, view] : Views()) {
    if (path.size() < host_dir.size() || path.compare(0, host_dir.size(), host_dir) != 0) continue;
    if (path.size() == host_dir.size() || path[host_dir.size()] == '/') view->ForgetIdentity();
  }
}

void ForgetView(DirView* view) {
  if (view == nullptr || view->pinned() || view->ShrinkToKept()) return;
  const std::string key = view->path();
  Views().erase(key);
}

void SetNewNamesUpperCase(bool upper) { g_upper_case_names = upper; }

std::string HostNameForNew(std::string_view dos_name) {
  std::string s(dos_name);
  if (!g_upper_case_names) {
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return s;
}

}  // namespace dos
