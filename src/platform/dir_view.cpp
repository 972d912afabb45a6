#include "platform/dir_view.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/alias_assignment.h"
#include "platform/dos_error.h"
#include "platform/host_calls.h"

namespace dos {
namespace {

// A time stamp this close to the moment of reading could be shared by a change
// made right after the read on file systems with coarse clocks.
constexpr long kRacyNanos = 50'000'000;

int g_fresh_looks = 0;

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool IsRacy(const struct timespec& mtime) {
  struct timespec now = host::RealTimeNow();
  long long diff = (static_cast<long long>(now.tv_sec) - mtime.tv_sec) * 1'000'000'000LL +
                   (now.tv_nsec - mtime.tv_nsec);
  return diff < kRacyNanos;
}

bool InArena(const ViewEntry& e) { return !(e.flags & kEntrySpelled); }

}  // namespace

FreshLook::FreshLook() { ++g_fresh_looks; }
FreshLook::~FreshLook() { --g_fresh_looks; }
bool FreshLookRunning() { return g_fresh_looks > 0; }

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
  ViewBuild build;
  if (!ReadListing(dirfd, build)) {
    // An ordinary failure (no permission): the directory lists as empty.
    entries_.clear();
    arena_names_ = 0;
    ++generation_;
    return;
  }
  CarryOverBindings(build);
  ClaimLegalNames(build);
  AssignAliases(build);
  Install(build);
}

// Every entry of the directory but "." and "..", with its legal name where it
// has one (still to be claimed: kEntryScratch) and its host name in the arena
// where it is not that name in one case. False when the directory cannot be
// opened; a critical error throws.
bool DirView::ReadListing(int dirfd, ViewBuild& build) const {
  std::optional<host::DirReader> by_path, by_handle;
  if (dirfd >= 0)
    by_handle.emplace(dirfd);
  else
    by_path.emplace(path_);
  host::DirReader& reader = dirfd >= 0 ? *by_handle : *by_path;
  if (!reader.ok()) {
    host::DosError(HostOpKind::kRead);  // throws for critical errors
    return false;
  }
  PodArray<char>& arena = build.arena;
  PodArray<ViewEntry>& entries = build.entries;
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
    if (InArena(e)) {
      e.host_off = static_cast<uint32_t>(arena.size());
      arena.append(n, std::strlen(n) + 1);
    }
    entries.push_back(e);
  }
  if (errno != 0) host::DosError(HostOpKind::kRead);
  build.listed = entries.size();
  return true;
}

// Carries over every binding of the old view: live entries keep their names
// (kEntryAssigned), vanished ones stay as tombstones after the listed entries.
void DirView::CarryOverBindings(ViewBuild& build) const {
  if (entries_.empty()) return;
  PodArray<ViewEntry>& entries = build.entries;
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
  for (size_t i = 0; i < build.listed; ++i) {
    std::string h = build.HostName(i);
    auto it =
        std::lower_bound(old_by_host.begin(), old_by_host.end(), h,
                         [&](uint32_t a, const std::string& key) { return old_names[a] < key; });
    if (it != old_by_host.end() && old_names[*it] == h && !matched[*it]) {
      matched[*it] = 1;
      if (entries[i].dos != entries_[*it].dos) {
        build.StoreHost(i);
        entries[i].dos = entries_[*it].dos;
      }
      entries[i].flags = static_cast<uint8_t>((entries[i].flags & ~kEntryScratch) | kEntryAssigned);
    }
  }
  for (size_t j = 0; j < entries_.size(); ++j) {
    if (matched[j]) continue;
    ViewEntry e = entries_[j];
    e.flags = kEntryGone;
    e.host_off = static_cast<uint32_t>(build.arena.size());
    build.arena.append(old_names[j].c_str(), old_names[j].size() + 1);
    entries.push_back(e);
  }
}

// The named records, in DOS name order, become the view.
void DirView::Install(ViewBuild& build) {
  std::sort(build.entries.begin(), build.entries.end(),
            [](const ViewEntry& a, const ViewEntry& b) { return NameLess(a.dos, b.dos); });
  build.arena.ShrinkToFit();
  build.entries.ShrinkToFit();
  arena_ = std::move(build.arena);
  entries_ = std::move(build.entries);
  CountArenaNames();
  ++generation_;
}

void DirView::CountArenaNames() {
  arena_names_ = 0;
  for (const ViewEntry& e : entries_) arena_names_ += InArena(e) ? 1 : 0;
}

std::string DirView::HostName(size_t i) const {
  const ViewEntry& e = entries_[i];
  if (InArena(e)) return arena_.data() + e.host_off;
  return SpelledHostName(e.dos, e.flags & kEntrySpelled);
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
    uint8_t sp = e.flags & kEntrySpelled;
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
        if (InArena(entries_[i])) drop_if_same(entries_[i]);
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
  size_t i = LowerBound(dos);
  if (i < entries_.size() && entries_[i].dos == dos) {
    arena_names_ -= InArena(entries_[i]) ? 1 : 0;
    entries_[i] = e;
  } else {
    entries_.insert_at(i, e);
  }
  arena_names_ += InArena(e) ? 1 : 0;
  NoteOwnChange(dirfd);
}

void DirView::MarkGone(const Name11& dos, int dirfd) {
  long i = Find(dos);
  if (i >= 0) {
    uint8_t& f = entries_[static_cast<size_t>(i)].flags;
    f = static_cast<uint8_t>((f & kEntrySpelled) | kEntryGone);
  }
  NoteOwnChange(dirfd);
}

void DirView::MarkGoneInWalk(const Name11& dos, int dirfd) {
  if (pinned_) return MarkGone(dos, dirfd);
  long i = Find(dos);
  if (i >= 0) {
    uint8_t& f = entries_[static_cast<size_t>(i)].flags;
    f = static_cast<uint8_t>((f & kEntrySpelled) | kEntryGone);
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
    if (InArena(e)) {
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

}  // namespace dos
