#include "platform/find.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/attribute_store.h"
#include "platform/attributes.h"
#include "platform/critical_error.h"
#include "platform/dos_error.h"
#include "platform/dos_time.h"
#include "platform/drive_table.h"
#include "platform/host_calls.h"
#include "platform/long_names.h"
#include "platform/pseudo_fs.h"
#include "platform/search_slots.h"

namespace dos {
namespace {

// The kWalk* bits of the directory entry `name` (not a link) of the open
// directory `dirfd` on the file system `parent_dev`, and its identity in `id`
// (left unknown when it cannot be looked at). A bind mount is a mount too: on
// the same file system, it still shows what lies outside the tree.
uint8_t FileSystemBits(int dirfd, const std::string& name, dev_t parent_dev, HostIdentity& id) {
  struct stat st;
  bool mount_root = false;
  id = {};
  if (host::StatMountRootAt(dirfd, name, st, mount_root) != 0) {
    // A directory that cannot be looked at is a disk error like any other
    // read of it, not a directory of this file system.
    if (errno != ENOENT) host::DosError(HostOpKind::kRead);
    return 0;
  }
  if (!S_ISDIR(st.st_mode)) return kWalkLink;  // changed since the listing: not entered
  id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  if (st.st_dev == parent_dev) return mount_root ? kWalkOtherFs : 0;
  return static_cast<uint8_t>(kWalkOtherFs | (IsPseudoFs(st.st_dev) ? kWalkPseudoFs : 0));
}

// A tree walk's look at a view entry: only what the walk needs, asked of the
// walk's open directory. False when the entry is to be passed over.
bool WalkEntry(Search& s, const ViewEntry& e, const std::string& name, bool& is_dir, uint8_t& bits,
               HostIdentity& id) {
  bits = 0;
  id = {};
  is_dir = (e.flags & kEntryDir) != 0;
  if (!(e.flags & (kEntryDir | kEntryNotDir))) {
    // A symbolic link, or a type the listing did not give.
    struct stat st;
    if (host::LstatAt(s.dir_fd, name, st) != 0) {
      if (errno != ENOENT) host::DosError(HostOpKind::kRead);
      return false;
    }
    is_dir = S_ISDIR(st.st_mode);
    if (S_ISLNK(st.st_mode)) {
      struct stat target;
      is_dir = host::StatAt(s.dir_fd, name, target) == 0 && S_ISDIR(target.st_mode);
      bits = kWalkLink;
    }
  }
  if (is_dir && !(bits & kWalkLink)) bits = FileSystemBits(s.dir_fd, name, s.dev, id);
  return true;
}

void Fill(FindState& fs, const Name11& name, uint8_t attr, const struct stat* st) {
  fs.walk = 0;
  fs.found_id = {};
  if (st && (attr & kAttrDirectory))
    fs.found_id = {static_cast<uint64_t>(st->st_dev), static_cast<uint64_t>(st->st_ino)};
  std::string dotted = From11(name);
  std::memset(fs.name, 0, sizeof fs.name);
  std::memcpy(fs.name, dotted.data(), std::min(dotted.size(), sizeof fs.name - 1));
  fs.attr = attr;
  fs.size = 0;
  fs.date = (1 << 5) | 1;
  fs.time = 0;
  if (st) {
    DosDateTime dt = ToDosDateTime(st->st_mtim.tv_sec);
    fs.date = dt.date;
    fs.time = dt.time;
    if (!(attr & kAttrDirectory)) fs.size = static_cast<uint64_t>(st->st_size);
  }
}

// The look made ahead at the entry at `s.pos`. When none is waiting, makes
// the looks at the entries from there on that the search will come to, up to
// as many as the caller means to take: each needs its attribute read and its
// status, nothing of it decides whether the next is looked at (every hidden
// and system entry is wanted), and its type is known from the listing. An
// entry whose type is not known ends them: it needs its status first, where
// the others read their attribute first. None when fewer than two.
EntryLook* LookAheadFor(Search& s, bool dirs_wanted) {
  if (EntryLook* l = s.ahead.At(s.pos)) return l;
  if (!s.ahead.empty()) return nullptr;
  const DirView& v = *s.view;
  std::vector<EntryLook> looks;
  for (size_t p = s.pos; p < v.size() && looks.size() < s.look_ahead; ++p) {
    const ViewEntry& e = v.at(p);
    if ((e.flags & kEntryGone) || !Match11(s.pattern, e.dos)) continue;
    if (!(e.flags & (kEntryDir | kEntryNotDir))) break;
    if ((e.flags & kEntryDir) && !dirs_wanted) continue;
    EntryLook& l = looks.emplace_back();
    l.pos = p;
    l.name = v.HostName(p);
    l.read_attr = !AttributeBitsInMemory(JoinHost(s.dir_host, l.name));
  }
  if (looks.size() < 2 || looks.front().pos != s.pos) return nullptr;
  s.ahead.Make(s.look_fd, std::move(looks));
  return s.ahead.At(s.pos);
}

// Tries the directory entries of `s` from its position on; fills `fs` with the
// first that matches.
bool NextEntry(Search& s, FindState& fs) {
  DirView& v = *s.view;
  if (v.generation() != s.generation) {
    s.ahead.Drop();
    s.generation = v.generation();
    s.pos = 0;
    if (s.has_last) {
      s.pos = v.LowerBound(s.last);
      if (s.pos < v.size() && v.at(s.pos).dos == s.last) ++s.pos;
    }
  }
  const bool dirs_wanted = s.mask & kAttrDirectory;
  const bool hs_decide = (s.mask & (kAttrHidden | kAttrSystem)) != (kAttrHidden | kAttrSystem);
  // A name without wildcards (the existence test of every copy and create)
  // can match one entry only: it is looked up, not searched for, so a find in
  // a directory of 100,000 entries costs no more than in one of ten.
  const bool exact = std::memchr(s.pattern.data(), '?', s.pattern.size()) == nullptr;
  if (exact) {
    const size_t at = v.LowerBound(s.pattern);
    if (s.pos < at) s.pos = at;
  }
  for (; s.pos < v.size(); ++s.pos) {
    const ViewEntry& e = v.at(s.pos);
    if (exact && e.dos != s.pattern) {
      s.pos = v.size();
      break;
    }
    if ((e.flags & kEntryGone) || !Match11(s.pattern, e.dos)) continue;
    bool is_dir = false;
    if (s.walk && !hs_decide) {
      uint8_t bits = 0;
      HostIdentity id;
      if (!WalkEntry(s, e, v.HostName(s.pos), is_dir, bits, id) || (is_dir && !dirs_wanted))
        continue;
      Fill(fs, e.dos, is_dir ? kAttrDirectory : 0, nullptr);
      fs.walk = bits;
      fs.found_id = id;
      s.last = e.dos;
      s.has_last = true;
      ++s.pos;
      return true;
    }
    const std::string name = v.HostName(s.pos);
    const std::string host = JoinHost(s.dir_host, name);
    // Made ahead (a listing whose every entry is to be looked at), or made here.
    EntryLook* ahead = nullptr;
    auto look = [&](struct stat& st) {
      if (ahead != nullptr) {
        if (host::TakeCallMadeAhead(HostCall::kStat) != 0) return -1;
        st = ahead->st;
        errno = ahead->stat_err;
        return ahead->stat_rc;
      }
      return s.look_fd >= 0 ? host::StatAt(s.look_fd, name, st) : host::Stat(host, st);
    };
    struct stat st;
    bool have_stat = false;
    is_dir = (e.flags & kEntryDir) != 0;
    if (!(e.flags & (kEntryDir | kEntryNotDir))) {
      if (look(st) != 0) {
        if (errno != ENOENT) host::DosError(HostOpKind::kRead);
        continue;  // gone since the listing, or not ours to see
      }
      have_stat = true;
      is_dir = S_ISDIR(st.st_mode);
    }
    if (is_dir && !dirs_wanted) continue;
    if (!have_stat && s.look_fd >= 0 && !hs_decide && s.look_ahead > 1)
      ahead = LookAheadFor(s, dirs_wanted);
    uint8_t stored;
    if (ahead != nullptr && ahead->read_attr && !AttributeBitsInMemory(host)) {
      const bool failed = host::TakeCallMadeAhead(HostCall::kXattr) != 0;
      stored = StoredAttributeBitsRead(name, is_dir, failed ? -1 : ahead->attr_n,
                                       failed ? errno : ahead->attr_err, ahead->attr);
    } else {
      stored = s.look_fd >= 0 ? StoredAttributeBitsAt(s.look_fd, host, name, is_dir)
                              : StoredAttributeBits(host, name, is_dir);
    }
    if (hs_decide) {
      if ((stored & kAttrHidden) && !(s.mask & kAttrHidden)) continue;
      if ((stored & kAttrSystem) && !(s.mask & kAttrSystem)) continue;
    }
    if (!have_stat && look(st) != 0) {
      if (errno != ENOENT) host::DosError(HostOpKind::kRead);
      continue;
    }
    uint8_t attr = stored;
    if (S_ISDIR(st.st_mode))
      attr |= kAttrDirectory;
    else if (!(st.st_mode & S_IWUSR))
      attr |= kAttrReadOnly;
    if ((attr & kAttrDirectory) && !dirs_wanted) continue;
    Fill(fs, e.dos, attr, &st);
    s.last = e.dos;
    s.has_last = true;
    ++s.pos;
    if (s.look_ahead > 0) --s.look_ahead;
    return true;
  }
  return false;
}

bool Step(Search& s, FindState& fs) {
  while (s.phase != SearchPhase::kDone) {
    switch (s.phase) {
      case SearchPhase::kLabel: {
        s.phase = s.mask == kAttrLabel ? SearchPhase::kDone : SearchPhase::kDot;
        if (s.at_root && !s.label.empty() && (s.mask & kAttrLabel)) {
          Name11 n;
          n.fill(' ');
          std::memcpy(n.data(), s.label.data(), std::min<size_t>(s.label.size(), 11));
          if (Match11(s.pattern, n)) {
            struct stat st;
            Fill(fs, n, kAttrLabel, host::StatQuiet(s.dir_host, st) == 0 ? &st : nullptr);
            return true;
          }
        }
        break;
      }
      case SearchPhase::kDot:
      case SearchPhase::kDotDot: {
        bool dot = s.phase == SearchPhase::kDot;
        s.phase = dot ? SearchPhase::kDotDot : SearchPhase::kEntries;
        if (s.at_root || !(s.mask & kAttrDirectory)) break;
        Name11 n = To11(dot ? "." : "..");
        if (!Match11(s.pattern, n)) break;
        if (s.walk) {
          // A tree walk passes over both; it needs no date of them.
          Fill(fs, n, kAttrDirectory, nullptr);
          return true;
        }
        struct stat st;
        std::string host = dot ? s.dir_host : JoinHost(s.dir_host, "..");
        if (host::Stat(host, st) != 0) {
          host::DosError(HostOpKind::kRead);
          break;
        }
        Fill(fs, n, kAttrDirectory, &st);
        return true;
      }
      case SearchPhase::kEntries:
        if (NextEntry(s, fs)) return true;
        s.phase = SearchPhase::kDone;
        break;
      default:
        s.phase = SearchPhase::kDone;
    }
  }
  return false;
}

int StartSearch(DirView* view, const std::string& host_dir, int dirfd, bool at_root,
                const std::string& label, const Name11& pat, uint8_t attr_mask, FindState& fs) {
  int slot = AcquireSlot();
  Search& s = *SearchInSlot(slot);
  s.view = view;
  s.dir_host = host_dir;
  s.pattern = pat;
  s.mask = attr_mask;
  s.phase = SearchPhase::kLabel;
  s.at_root = at_root;
  s.label = label;
  s.generation = view->generation();
  s.look_ahead = fs.look_ahead;
  fs.dir_id = {};
  if (dirfd < 0 && std::memchr(pat.data(), '?', pat.size()) != nullptr)
    s.look_fd = host::OpenDirQuiet(host_dir);
  if (dirfd >= 0) {
    s.walk = true;
    s.dev = view->dev();
    s.dir_fd = dirfd;
    fs.dir_id = {static_cast<uint64_t>(view->dev()), static_cast<uint64_t>(view->ino())};
  }
  fs.search = slot;
  if (Step(s, fs)) return 0;
  ReleaseSlot(slot);
  fs.search = -1;
  return kErrFileNotFound;
}

}  // namespace

FindState::~FindState() { ReleaseSlot(search); }

bool EntryExists(std::string_view name) {
  FindState found;
  return FindFirst(name, kAttrEvery, found) == 0;
}

int FindFirst(std::string_view pattern, uint8_t attr_mask, FindState& fs) {
  ReleaseSlot(fs.search);
  fs.search = -1;
  size_t cut = pattern.find_last_of("\\/");
  std::string dir;
  std::string_view last;
  if (cut != std::string_view::npos) {
    dir =
        std::string(pattern.substr(0, cut == 0 || (cut == 2 && pattern[1] == ':') ? cut + 1 : cut));
    last = pattern.substr(cut + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    dir = std::string(pattern.substr(0, 2));
    last = pattern.substr(2);
  } else {
    last = pattern;
  }
  Located loc;
  int r = Locate(dir, loc);
  if (r != 0) return r;
  if (!loc.at_root) {
    if (loc.index < 0 ||
        !EntryIsDirectory(loc.parent->at(static_cast<size_t>(loc.index)), loc.host))
      return kErrPathNotFound;
  }
  Name11 pat;
  if (last.empty() || !PatternTo11(last, pat)) return kErrFileNotFound;
  int err = 0;
  DirView* view = ViewOf(loc.host, err);
  if (!view) return kErrPathNotFound;
  return StartSearch(view, loc.host, -1, loc.at_root, loc.drive ? loc.drive->label : "", pat,
                     attr_mask, fs);
}

int FindFirstInWalk(const std::string& host_dir, int dirfd, bool at_root, const std::string& label,
                    FindState& fs) {
  ReleaseSlot(fs.search);
  fs.search = -1;
  int err = 0;
  // The walk's own handle is its look at the directory: the view is what that
  // directory holds now.
  DirView* view = ViewAt(host_dir, dirfd, err, LookAt::kWalk);
  if (!view) return kErrPathNotFound;
  Name11 every;
  PatternTo11("*.*", every);
  return StartSearch(view, host_dir, dirfd, at_root, label, every, kAttrEvery, fs);
}

int FindFirstInWalk(const std::string& host_dir, int dirfd, const struct stat& st, bool at_root,
                    const std::string& label, FindState& fs) {
  ReleaseSlot(fs.search);
  fs.search = -1;
  int err = 0;
  DirView* view = ViewAtWithStatus(host_dir, dirfd, st, err, LookAt::kWalk);
  if (!view) return kErrPathNotFound;
  Name11 every;
  PatternTo11("*.*", every);
  return StartSearch(view, host_dir, dirfd, at_root, label, every, kAttrEvery, fs);
}

std::string FoundHostName(const FindState& fs) {
  const Search* s = SearchInSlot(fs.search);
  if (s == nullptr || !s->has_last || !s->view) return {};
  const long i = s->view->Find(s->last);
  return i < 0 ? std::string() : s->view->HostName(static_cast<size_t>(i));
}

std::string FoundLongName(const FindState& fs) {
  const Search* s = SearchInSlot(fs.search);
  if (s == nullptr || !s->has_last || !s->view) return {};
  const long i = s->view->Find(s->last);
  // Most names are their DOS name in one case: no string is made for those.
  if (i < 0 || (s->view->at(static_cast<size_t>(i)).flags & kEntrySpelled)) return {};
  std::string host = s->view->HostName(static_cast<size_t>(i));
  if (!HostNameSaysMore(fs.name, host)) host.clear();
  return host;
}

long CountLeftToFind(const FindState& fs) {
  const Search* s = SearchInSlot(fs.search);
  if (s == nullptr || s->phase == SearchPhase::kDone || !s->view) return 0;
  const DirView& v = *s->view;
  // Where the next find goes on from, as NextEntry finds it.
  size_t pos = s->phase == SearchPhase::kEntries ? s->pos : 0;
  if (v.generation() != s->generation) {
    pos = 0;
    if (s->has_last) {
      pos = v.LowerBound(s->last);
      if (pos < v.size() && v.at(pos).dos == s->last) ++pos;
    }
  }
  long left = 0;
  for (; pos < v.size(); ++pos) {
    const ViewEntry& e = v.at(pos);
    if (!(e.flags & kEntryGone) && Match11(s->pattern, e.dos)) ++left;
  }
  return left;
}

void ForgetFoundEntry(const FindState& fs) {
  const Search* s = SearchInSlot(fs.search);
  if (s == nullptr || !s->has_last || !s->view) return;
  if (s->walk)
    s->view->MarkGoneInWalk(s->last, s->dir_fd);
  else
    s->view->MarkGone(s->last, s->dir_fd);
}

int FindNext(FindState& fs) {
  Search* s = SearchInSlot(fs.search);
  if (s == nullptr) return kErrNoMoreFiles;
  if (Step(*s, fs)) return 0;
  ReleaseSlot(fs.search);
  fs.search = -1;
  return kErrNoMoreFiles;
}

void KeepFoundName(const FindState& fs) {
  Search* s = SearchInSlot(fs.search);
  if (s != nullptr && s->has_last && s->view) s->view->Keep(s->last);
}

}  // namespace dos
