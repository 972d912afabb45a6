#include "platform/find.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/attribute_store.h"
#include "platform/attributes.h"
#include "platform/critical_error.h"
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
  if (slot >= 0 && static_cast<size_t>(slot) < slots.size()) slots[slot] = Search{};
}

void Fill(FindState& fs, const Name11& name, uint8_t attr, const struct stat* st) {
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
  for (; s.pos < v.size(); ++s.pos) {
    const ViewEntry& e = v.at(s.pos);
    if ((e.flags & kEntryGone) || !Match11(s.pattern, e.dos)) continue;
    std::string host = JoinHost(s.dir_host, v.HostName(s.pos));
    struct stat st;
    bool have_stat = false;
    bool is_dir = (e.flags & kEntryDir) != 0;
    if (!(e.flags & (kEntryDir | kEntryNotDir))) {
      if (host::Stat(host, st) != 0) {
        if (errno != ENOENT) host::DosError(HostOpKind::kRead);
        continue;  // gone since the listing, or not ours to see
      }
      have_stat = true;
      is_dir = S_ISDIR(st.st_mode);
    }
    if (is_dir && !dirs_wanted) continue;
    uint8_t stored = StoredAttributeBits(host, v.HostName(s.pos), is_dir);
    if (hs_decide) {
      if ((stored & kAttrHidden) && !(s.mask & kAttrHidden)) continue;
      if ((stored & kAttrSystem) && !(s.mask & kAttrSystem)) continue;
    }
    if (!have_stat && host::Stat(host, st) != 0) {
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

}  // namespace

FindState::~FindState() { ReleaseSlot(search); }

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
      return 3;
  }
  Name11 pat;
  if (last.empty() || !PatternTo11(last, pat)) return 2;
  int err = 0;
  DirView* view = ViewOf(loc.host, err);
  if (!view) return 3;
  int slot = AcquireSlot();
  Search& s = Slots()[slot];
  s.view = view;
  s.dir_host = loc.host;
  s.pattern = pat;
  s.mask = attr_mask;
  s.phase = kLabel;
  s.at_root = loc.at_root;
  s.label = loc.drive->label;
  s.generation = view->generation();
  fs.search = slot;
  if (Step(Slots()[slot], fs)) return 0;
  ReleaseSlot(slot);
  fs.search = -1;
  return 2;
}

int FindNext(FindState& fs) {
  auto& slots = Slots();
  if (fs.search < 0 || static_cast<size_t>(fs.search) >= slots.size() || !slots[fs.search].used)
    return 18;
  if (Step(slots[fs.search], fs)) return 0;
  ReleaseSlot(fs.search);
  fs.search = -1;
  return 18;
}

}  // namespace dos
