#include "platform/name_view.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/host_calls.h"

namespace dos {
namespace {

bool g_upper_case_names = false;

// A time stamp this close to the moment of reading could be shared by a change
// made right after the read on file systems with coarse clocks.
constexpr long kRacyNanos = 50'000'000;

bool NameLess(const Name11& a, const Name11& b) { return std::memcmp(a.data(), b.data(), 11) < 0; }

uint32_t Hash11(const Name11& n) {
  uint32_t h = 2166136261u;
  for (char c : n) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// Open-addressing set of DOS names, holding indices into the entry array being
// built; 4 bytes a slot, so it stays small beside the entries themselves.
class NameSet {
 public:
  NameSet(const std::vector<ViewEntry>& entries, size_t expected) : entries_(entries) {
    size_t cap = 16;
    while (cap < expected * 2 + 2) cap <<= 1;
    slots_.assign(cap, 0);
  }
  // Index holding `n`, or -1.
  long Find(const Name11& n) const {
    size_t mask = slots_.size() - 1;
    for (size_t i = Hash11(n) & mask;; i = (i + 1) & mask) {
      uint32_t s = slots_[i];
      if (s == 0) return -1;
      if (entries_[s - 1].dos == n) return static_cast<long>(s - 1);
    }
  }
  // Adds entry `idx` (its name must not be in the set yet).
  void Insert(size_t idx) {
    size_t mask = slots_.size() - 1;
    size_t i = Hash11(entries_[idx].dos) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<uint32_t>(idx + 1);
  }
  // Makes the slot that holds `from` hold `to` (same name).
  void Replace(size_t from, size_t to) {
    size_t mask = slots_.size() - 1;
    for (size_t i = Hash11(entries_[to].dos) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == from + 1) {
        slots_[i] = static_cast<uint32_t>(to + 1);
        return;
      }
    }
  }

 private:
  const std::vector<ViewEntry>& entries_;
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
    if (errno == ENOENT || errno == ENOTDIR) return 3;
    return host::DosError(HostOpKind::kRead);
  }
  if (!S_ISDIR(st.st_mode)) return 3;
  if (listed_ && trusted_ && st.st_dev == dev_ && st.st_ino == ino_ && SameTime(st.st_mtim, mtime_)) {
    return 0;
  }
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  mtime_ = st.st_mtim;
  trusted_ = false;  // until the read below has gone through
  Rebuild();
  trusted_ = !IsRacy(mtime_);
  listed_ = true;
  return 0;
}

void DirView::Rebuild() {
  std::vector<char> arena;
  std::vector<ViewEntry> entries;
  {
    host::DirReader reader(path_);
    if (!reader.ok()) {
      host::DosError(HostOpKind::kRead);  // throws for critical errors
      // An ordinary failure (no permission): the directory lists as empty.
      entries_.clear();
      ++generation_;
      return;
    }
    arena.reserve(4096);
    while (const struct dirent* d = reader.Next()) {
      const char* n = d->d_name;
      if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
      ViewEntry e;
      e.dos.fill(0);
      e.host_off = static_cast<uint32_t>(arena.size());
      if (d->d_type == DT_DIR) e.flags = kEntryDir;
      else if (d->d_type != DT_UNKNOWN && d->d_type != DT_LNK) e.flags = kEntryNotDir;
      size_t len = std::strlen(n);
      arena.insert(arena.end(), n, n + len + 1);
      entries.push_back(e);
    }
    if (errno != 0) host::DosError(HostOpKind::kRead);
  }
  const size_t listed = entries.size();
  auto host_of = [&](size_t i) { return arena.data() + entries[i].host_off; };

  // Carry over every binding of the old view: live entries keep their names,
  // vanished ones stay as tombstones.
  std::vector<uint8_t> assigned(listed, 0);
  if (!entries_.empty()) {
    std::vector<uint32_t> old_by_host(entries_.size());
    for (size_t i = 0; i < old_by_host.size(); ++i) old_by_host[i] = static_cast<uint32_t>(i);
    auto old_host = [&](uint32_t i) { return arena_.data() + entries_[i].host_off; };
    std::sort(old_by_host.begin(), old_by_host.end(),
              [&](uint32_t a, uint32_t b) { return std::strcmp(old_host(a), old_host(b)) < 0; });
    std::vector<uint8_t> matched(entries_.size(), 0);
    for (size_t i = 0; i < listed; ++i) {
      const char* h = host_of(i);
      auto it = std::lower_bound(old_by_host.begin(), old_by_host.end(), h,
                                 [&](uint32_t a, const char* key) { return std::strcmp(old_host(a), key) < 0; });
      if (it != old_by_host.end() && std::strcmp(old_host(*it), h) == 0 && !matched[*it]) {
        matched[*it] = 1;
        entries[i].dos = entries_[*it].dos;
        assigned[i] = 1;
      }
    }
    for (size_t j = 0; j < entries_.size(); ++j) {
      if (matched[j]) continue;
      ViewEntry e = entries_[j];
      e.flags = kEntryGone;
      const char* h = old_host(static_cast<uint32_t>(j));
      e.host_off = static_cast<uint32_t>(arena.size());
      arena.insert(arena.end(), h, h + std::strlen(h) + 1);
      entries.push_back(e);
    }
  }
  const size_t total = entries.size();

  NameSet taken(entries, total);
  for (size_t i = 0; i < total; ++i) {
    if (i >= listed || assigned[i]) taken.Insert(i);
  }

  // Legal names first. Among new entries with the same upper-cased name the
  // host name first in byte order wins; the others get aliases below.
  std::vector<uint32_t> need_alias;
  std::string upper;
  for (size_t i = 0; i < listed; ++i) {
    if (assigned[i]) continue;
    const char* h = host_of(i);
    upper.assign(h);
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (!IsLegal83(upper) || IsDeviceName(upper)) {
      need_alias.push_back(static_cast<uint32_t>(i));
      continue;
    }
    entries[i].dos = To11(upper);
    long holder = taken.Find(entries[i].dos);
    if (holder < 0) {
      taken.Insert(i);
      entries[i].flags |= kEntryScratch;  // fresh legal name, may still lose it
    } else if ((entries[holder].flags & kEntryScratch) && std::strcmp(host_of(holder), h) > 0) {
      taken.Replace(static_cast<size_t>(holder), i);
      entries[holder].flags &= static_cast<uint8_t>(~kEntryScratch);
      entries[i].flags |= kEntryScratch;
      need_alias.push_back(static_cast<uint32_t>(holder));
    } else {
      need_alias.push_back(static_cast<uint32_t>(i));
    }
  }
  for (size_t i = 0; i < listed; ++i) entries[i].flags &= static_cast<uint8_t>(~kEntryScratch);

  // Aliases in byte order of host names, each with the smallest free N. The hint
  // cache only remembers where the search for a base and extension stopped, so a
  // long run of similar names does not rescan its own aliases.
  std::sort(need_alias.begin(), need_alias.end(),
            [&](uint32_t a, uint32_t b) { return std::strcmp(host_of(a), host_of(b)) < 0; });
  struct Hint {
    Name11 key;
    unsigned next;
  };
  std::vector<Hint> hints(need_alias.empty() ? 0 : 1024);
  std::string base, ext;
  for (uint32_t i : need_alias) {
    AliasParts(host_of(i), base, ext);
    Name11 key = MakeAlias(base, ext, 1);
    Hint& hint = hints[Hash11(key) & 1023];
    unsigned n = (hint.next != 0 && hint.key == key) ? hint.next : 1;
    for (;; ++n) {
      entries[i].dos = MakeAlias(base, ext, n);
      if (taken.Find(entries[i].dos) < 0) break;
    }
    taken.Insert(i);
    hint.key = key;
    hint.next = n + 1;
  }

  std::sort(entries.begin(), entries.end(),
            [](const ViewEntry& a, const ViewEntry& b) { return NameLess(a.dos, b.dos); });
  arena.shrink_to_fit();
  entries.shrink_to_fit();
  arena_ = std::move(arena);
  entries_ = std::move(entries);
  ++generation_;
}

long DirView::Find(const Name11& dos) const {
  size_t i = LowerBound(dos);
  if (i < entries_.size() && entries_[i].dos == dos) return static_cast<long>(i);
  return -1;
}

size_t DirView::LowerBound(const Name11& dos) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), dos,
                             [](const ViewEntry& e, const Name11& k) { return NameLess(e.dos, k); });
  return static_cast<size_t>(it - entries_.begin());
}

std::optional<Name11> DirView::DosNameOf(std::string_view host_name) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!(entries_[i].flags & kEntryGone) && host_name == HostName(i)) return entries_[i].dos;
  }
  return std::nullopt;
}

void DirView::Bind(const Name11& dos, std::string_view host_name, bool is_dir) {
  // A tombstone or binding that had this host name would now name the same host
  // entry twice: the new binding replaces it.
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (host_name == HostName(i) && entries_[i].dos != dos) entries_[i].flags |= kEntryGone;
  }
  uint32_t off = static_cast<uint32_t>(arena_.size());
  arena_.insert(arena_.end(), host_name.begin(), host_name.end());
  arena_.push_back(0);
  ViewEntry e;
  e.dos = dos;
  e.flags = is_dir ? kEntryDir : kEntryNotDir;
  e.host_off = off;
  size_t i = LowerBound(dos);
  if (i < entries_.size() && entries_[i].dos == dos) {
    entries_[i] = e;
  } else {
    entries_.insert(entries_.begin() + static_cast<long>(i), e);
  }
  NoteOwnChange();
}

void DirView::MarkGone(const Name11& dos) {
  long i = Find(dos);
  if (i >= 0) entries_[static_cast<size_t>(i)].flags = kEntryGone;
  NoteOwnChange();
}

void DirView::NoteOwnChange() {
  ++generation_;
  // The view already holds the change just made; take the directory's new time
  // stamp so the change does not cost a re-read. A view that was not trusted
  // stays untrusted and is re-read at its next use.
  struct stat st;
  if (host::StatQuiet(path_, st) == 0) mtime_ = st.st_mtim;
}

DirView* ViewOf(const std::string& host_dir, int& dos_err) {
  static std::unordered_map<std::string, std::unique_ptr<DirView>> views;
  auto& slot = views[host_dir];
  if (!slot) slot = std::make_unique<DirView>(host_dir);
  dos_err = slot->Refresh();
  return dos_err == 0 ? slot.get() : nullptr;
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
