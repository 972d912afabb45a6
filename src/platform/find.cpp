#include "platform/find.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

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

namespace dos {
namespace {

enum Phase { kLabel, kDot, kDotDot, kEntries, kDone };

// One running search. It remembers the last name it returned rather than a
// position, so it carries on correctly when the view is re-read under it.
struct Search {
  bool used = false;
  DirView* view = nullptr;
  std::string dir_host;
  Name11 pattern{};
  uint8_t mask = 0;
  int phase = kDone;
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
};

// Never destroyed: a FindState with static storage may end its search after
// other statics are gone.
std::vector<Search>& Slots() {
  static auto* slots = new std::vector<Search>;
  return *slots;
}

int AcquireSlot() {
  auto& slots = Slots();
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i].used) {
      slots[i] = Search{};
      slots[i].used = true;
      return static_cast<int>(i);
    }
  }
  slots.emplace_back();
  slots.back().used = true;
  return static_cast<int>(slots.size() - 1);
}

void ReleaseSlot(int slot) {
  auto& slots = Slots();
  if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) return;
  DirView* view = slots[slot].walk ? slots[slot].view : nullptr;
  host::CloseDir(slots[slot].look_fd);
  slots[slot] = Search{};
  // The walk has left the directory; its view goes unless another search still
  // reads it.
  if (view == nullptr) return;
  for (const Search& other : slots)
    if (other.used && other.view == view) return;
  ForgetView(view);
}

// File system types that are windows into the kernel, not files anyone keeps:
// a tree walk over a drive mapped to "/" does not go into them.
bool IsPseudoFsType(std::string_view type) {
  static constexpr std::string_view kTypes[] = {
      "proc",      "sysfs",       "devtmpfs", "devpts",    "cgroup",     "cgroup2", "securityfs",
      "debugfs",   "tracefs",     "pstore",   "bpf",       "configfs",   "fusectl", "mqueue",
      "hugetlbfs", "binfmt_misc", "efivarfs", "selinuxfs", "rpc_pipefs", "nsfs",    "autofs"};
  for (std::string_view t : kTypes)
    if (t == type) return true;
  return false;
}

// Whether the file system with device number `dev` is a pseudo file system, by
// the kernel's table of mounts ("ID PARENT MAJOR:MINOR ROOT POINT OPTIONS ... -
// TYPE SOURCE ..."). The answers are kept; a device not seen before reads the
// table again, so a file system mounted later is still recognised. Without the
// table (no /proc), nothing counts as pseudo.
bool IsPseudoFs(dev_t dev) {
  static auto* known = new std::vector<std::pair<dev_t, bool>>;
  for (const auto& [d, pseudo] : *known)
    if (d == dev) return pseudo;
  std::string table;
  int fd = host::Open("/proc/self/mountinfo", O_RDONLY, 0, false);
  if (fd >= 0) {
    char buf[8192];
    long n;
    while ((n = host::Read(fd, buf, sizeof buf)) > 0) table.append(buf, static_cast<size_t>(n));
    host::Close(fd);
  }
  known->clear();
  bool result = false;
  size_t pos = 0;
  while (pos < table.size()) {
    size_t end = table.find('\n', pos);
    if (end == std::string::npos) end = table.size();
    std::string_view line(table.data() + pos, end - pos);
    pos = end + 1;
    unsigned major = 0, minor = 0;
    size_t f3 = line.find(' ');
    if (f3 == std::string_view::npos) continue;
    f3 = line.find(' ', f3 + 1);
    if (f3 == std::string_view::npos) continue;
    std::string field(line.substr(f3 + 1, line.find(' ', f3 + 1) - f3 - 1));
    if (std::sscanf(field.c_str(), "%u:%u", &major, &minor) != 2) continue;
    size_t sep = line.find(" - ");
    if (sep == std::string_view::npos) continue;
    std::string_view type = line.substr(sep + 3);
    type = type.substr(0, type.find(' '));
    const dev_t d = makedev(major, minor);
    const bool pseudo = IsPseudoFsType(type);
    known->emplace_back(d, pseudo);
    if (d == dev) result = pseudo;
  }
  bool listed = false;
  for (const auto& entry : *known) listed = listed || entry.first == dev;
  if (!listed) known->emplace_back(dev, false);
  return result;
}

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

// Tries the directory entries of `s` from its position on; fills `fs` with the
// first that matches.
bool NextEntry(Search& s, FindState& fs) {
  DirView& v = *s.view;
  if (v.generation() != s.generation) {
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
    auto look = [&](struct stat& st) {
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
    uint8_t stored = s.look_fd >= 0 ? StoredAttributeBitsAt(s.look_fd, host, name, is_dir)
                                    : StoredAttributeBits(host, name, is_dir);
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
    return true;
  }
  return false;
}

bool Step(Search& s, FindState& fs) {
  while (s.phase != kDone) {
    switch (s.phase) {
      case kLabel: {
        s.phase = s.mask == kAttrLabel ? kDone : kDot;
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
      case kDot:
      case kDotDot: {
        bool dot = s.phase == kDot;
        s.phase = dot ? kDotDot : kEntries;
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
      case kEntries:
        if (NextEntry(s, fs)) return true;
        s.phase = kDone;
        break;
      default:
        s.phase = kDone;
    }
  }
  return false;
}

int StartSearch(DirView* view, const std::string& host_dir, int dirfd, bool at_root,
                const std::string& label, const Name11& pat, uint8_t attr_mask, FindState& fs) {
  int slot = AcquireSlot();
  Search& s = Slots()[slot];
  s.view = view;
  s.dir_host = host_dir;
  s.pattern = pat;
  s.mask = attr_mask;
  s.phase = kLabel;
  s.at_root = at_root;
  s.label = label;
  s.generation = view->generation();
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
  if (Step(Slots()[slot], fs)) return 0;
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
  auto& slots = Slots();
  if (fs.search < 0 || static_cast<size_t>(fs.search) >= slots.size()) return {};
  const Search& s = slots[fs.search];
  if (!s.used || !s.has_last || !s.view) return {};
  const long i = s.view->Find(s.last);
  return i < 0 ? std::string() : s.view->HostName(static_cast<size_t>(i));
}

void ForgetFoundEntry(const FindState& fs) {
  auto& slots = Slots();
  if (fs.search < 0 || static_cast<size_t>(fs.search) >= slots.size()) return;
  const Search& s = slots[fs.search];
  if (!s.used || !s.has_last || !s.view) return;
  if (s.walk)
    s.view->MarkGoneInWalk(s.last, s.dir_fd);
  else
    s.view->MarkGone(s.last, s.dir_fd);
}

int FindNext(FindState& fs) {
  auto& slots = Slots();
  if (fs.search < 0 || static_cast<size_t>(fs.search) >= slots.size() || !slots[fs.search].used)
    return kErrNoMoreFiles;
  if (Step(slots[fs.search], fs)) return 0;
  ReleaseSlot(fs.search);
  fs.search = -1;
  return kErrNoMoreFiles;
}

void KeepFoundName(const FindState& fs) {
  auto& slots = Slots();
  if (fs.search < 0 || static_cast<size_t>(fs.search) >= slots.size()) return;
  Search& s = slots[fs.search];
  if (s.used && s.has_last && s.view) s.view->Keep(s.last);
}

}  // namespace dos
