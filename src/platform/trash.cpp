#include "platform/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/attribute_store.h"
#include "platform/drive_table.h"
#include "platform/fixed_clock.h"
#include "platform/host_calls.h"
#include "platform/settings.h"

namespace dos {
namespace {

bool g_trash_on = false;

constexpr unsigned kTrashMode = 0700;
constexpr const char* kInfoSuffix = ".trashinfo";
// The longest name a directory entry may have on the file systems in use.
constexpr size_t kNameMax = 255;

void CloseIf(int& fd) {
  if (fd >= 0) host::CloseDir(fd);
  fd = -1;
}

// A directory that a trash may rest on: a real directory (no link) of the
// user's own. `exact_mode`: its permission bits must be exactly 0700.
bool OwnDirectory(const struct stat& st, bool exact_mode) {
  if (!S_ISDIR(st.st_mode) || st.st_uid != host::EffectiveUser()) return false;
  return !exact_mode || (st.st_mode & 07777) == kTrashMode;
}

bool SameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the directory `name` in `dirfd` without following a link, making it
// (0700) when it is missing, and checks that what was opened is what `ok`
// accepts and the very entry that was looked at. -1 when not.
template <typename Accept>
int OpenCheckedDir(int dirfd, const std::string& name, bool make, Accept ok) {
  struct stat st;
  if (host::LstatAt(dirfd, name, st) != 0) {
    if (errno != ENOENT || !make) return -1;
    if (host::MkdirAt(dirfd, name, kTrashMode) != 0 && errno != EEXIST) return -1;
    if (host::LstatAt(dirfd, name, st) != 0) return -1;
    // A umask that took bits the owner needs: the trash is the user's alone
    // either way, so give it the mode the trash rules expect.
    if (OwnDirectory(st, false) && (st.st_mode & 07777) != kTrashMode &&
        host::ChmodAt(dirfd, name, kTrashMode, false) == 0) {
      st.st_mode = (st.st_mode & ~07777u) | kTrashMode;
    }
  }
  if (!ok(st)) return -1;
  const int fd = host::OpenDirAt(dirfd, name, false);
  if (fd < 0) return -1;
  struct stat opened;
  if (host::FstatQuiet(fd, opened) != 0 || !SameEntry(st, opened) || !ok(opened)) {
    host::CloseDir(fd);
    return -1;
  }
  return fd;
}

// Opens files/ and info/ of the trash directory `trash_fd` into `can`.
bool OpenTrashParts(int trash_fd, TrashCan& can) {
  const auto own = [](const struct stat& st) { return OwnDirectory(st, false); };
  can.files = OpenCheckedDir(trash_fd, "files", true, own);
  can.info = OpenCheckedDir(trash_fd, "info", true, own);
  struct stat st;
  if (!can.ok() || host::FstatQuiet(can.files, st) != 0) return false;
  can.device = st.st_dev;
  return true;
}

// The name `name` has in the trash when `n` others of that name are there
// already: NAME, NAME.2, NAME.3, ...; cut so that its info file's name still
// fits a directory entry (never inside a UTF-8 sequence).
std::string CandidateName(const std::string& name, int n) {
  // Appended, not a literal plus a string: GCC 12 at -O3 takes that for an
  // overlapping copy (-Wrestrict) and the Release build fails.
  std::string suffix;
  if (n > 1) {
    suffix.push_back('.');
    suffix.append(std::to_string(n));
  }
  const size_t room = kNameMax - std::char_traits<char>::length(kInfoSuffix) - suffix.size();
  std::string base = name;
  if (base.size() > room) {
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  return base + suffix;
}

// The path an info file names: absolute for the home trash, relative to the
// top directory for a top directory's trash.
std::string PathForInfo(const TrashCan& can, const std::string& original) {
  if (can.home || can.top.empty()) return original;
  if (can.top == "/") return original.substr(1);
  if (original.size() > can.top.size() && original.compare(0, can.top.size(), can.top) == 0 &&
      original[can.top.size()] == '/') {
    return original.substr(can.top.size() + 1);
  }
  return original;
}

bool WriteWhole(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const long n = host::Write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The status of `name` in `dirfd` as it stands (a link not followed), for
// the choice of a trash by its file system.
bool EntryDevice(int dirfd, const std::string& name, dev_t& device) {
  struct stat st;
  if (host::LstatAt(dirfd, name, st) != 0) return false;
  device = st.st_dev;
  return true;
}

// The directory path of a host path ("/a/b/c" -> "/a/b"; "/c" -> "/").
std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// The trash of the top directory of `dirfd`'s file system.
bool OpenTopTrashOf(int dirfd, const std::string& dir_path, TrashCan& can) {
  int top_fd = -1;
  std::string top_path;
  if (!FindTopDirectory(dirfd, dir_path, top_fd, top_path)) return false;
  const bool ok = OpenTopTrash(top_fd, top_path, host::EffectiveUser(), can);
  host::CloseDir(top_fd);
  return ok;
}

}  // namespace

bool ReadTrashSetting(const char* value, std::string& error) {
  bool on = false;
  if (!ReadSwitch("FILEWARD_TRASH", value, "on", "off", on, error)) return false;
  g_trash_on = on;
  return true;
}

bool TrashEnabled() { return g_trash_on; }

void SetTrashEnabled(bool on) { g_trash_on = on; }

TrashCan::TrashCan(TrashCan&& o) noexcept
    : files(o.files), info(o.info), device(o.device), home(o.home), top(std::move(o.top)) {
  o.files = o.info = -1;
}

TrashCan& TrashCan::operator=(TrashCan&& o) noexcept {
  if (this != &o) {
    CloseIf(files);
    CloseIf(info);
    files = o.files;
    info = o.info;
    device = o.device;
    home = o.home;
    top = std::move(o.top);
    o.files = o.info = -1;
  }
  return *this;
}

TrashCan::~TrashCan() {
  CloseIf(files);
  CloseIf(info);
}

std::string HomeTrashPath() {
  // The base directory settings hold absolute paths only; a relative one is
  // to be ignored.
  if (const char* data = host::EnvironmentValue("XDG_DATA_HOME");
      data != nullptr && data[0] == '/') {
    return JoinHost(data, "Trash");
  }
  if (const char* home = host::EnvironmentValue("HOME"); home != nullptr && home[0] == '/') {
    return JoinHost(home, ".local/share/Trash");
  }
  return "";
}

bool OpenHomeTrash(const std::string& trash_path, dev_t device, TrashCan& can) {
  if (trash_path.empty() || trash_path[0] != '/') return false;
  // The home trash serves the file system it lies on, or will lie on once
  // made: that of its nearest existing directory.
  std::string existing = trash_path;
  struct stat st;
  while (host::StatQuiet(existing, st) != 0) {
    if (errno != ENOENT || existing == "/") return false;
    existing = ParentOf(existing);
  }
  if (st.st_dev != device) return false;
  // The home trash is named by the user's own settings and may be reached
  // through links they made; only the parts below it are held to the rules.
  for (size_t at = existing.size(); at < trash_path.size();) {
    const size_t next = trash_path.find('/', at + 1);
    const std::string part = trash_path.substr(0, next);
    if (host::MkdirAt(AT_FDCWD, part, kTrashMode) != 0 && errno != EEXIST) return false;
    at = next == std::string::npos ? trash_path.size() : next;
  }
  const int trash_fd = host::OpenDir(trash_path);
  if (trash_fd < 0) return false;
  can = TrashCan();
  can.home = true;
  const bool ok = OpenTrashParts(trash_fd, can);
  host::CloseDir(trash_fd);
  return ok && can.device == device;
}

bool OpenTopTrash(int top_fd, const std::string& top_path, uid_t uid, TrashCan& can) {
  const std::string uid_text = std::to_string(uid);
  // $topdir/.Trash, made by the administrator for every user: used only when
  // it is a directory (not a link) with the sticky bit, so that no user can
  // take another's $uid directory.
  const auto shared = [](const struct stat& st) {
    return S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
  };
  if (const int shared_fd = OpenCheckedDir(top_fd, ".Trash", false, shared); shared_fd >= 0) {
    const int user_fd = OpenCheckedDir(
        shared_fd, uid_text, true, [](const struct stat& st) { return OwnDirectory(st, false); });
    host::CloseDir(shared_fd);
    if (user_fd >= 0) {
      can = TrashCan();
      can.top = top_path;
      const bool ok = OpenTrashParts(user_fd, can);
      host::CloseDir(user_fd);
      if (ok) return true;
    }
  }
  // $topdir/.Trash-$uid, the user's own: made 0700 when missing, and refused
  // unless it is exactly that.
  const int own_fd = OpenCheckedDir(top_fd, ".Trash-" + uid_text, true,
                                    [](const struct stat& st) { return OwnDirectory(st, true); });
  if (own_fd < 0) return false;
  can = TrashCan();
  can.top = top_path;
  const bool ok = OpenTrashParts(own_fd, can);
  host::CloseDir(own_fd);
  return ok;
}

bool FindTopDirectory(int dirfd, const std::string& dir_path, int& top_fd, std::string& top_path) {
  top_fd = host::DupQuiet(dirfd);
  if (top_fd < 0) return false;
  std::string path = dir_path;
  for (;;) {
    struct stat st;
    bool mount_root = false;
    if (host::FstatMountRootQuiet(top_fd, st, mount_root) != 0) break;
    if (mount_root || path == "/") {
      // The path must reach the directory the handles went up to: a path
      // that reaches another is no place to name in an info file.
      struct stat by_path;
      if (host::StatQuiet(path, by_path) != 0 || !SameEntry(st, by_path)) break;
      top_path = path;
      return true;
    }
    const int up = host::OpenDirAt(top_fd, "..", false);
    if (up < 0) break;
    struct stat up_st;
    if (host::FstatQuiet(up, up_st) != 0 || up_st.st_dev != st.st_dev || SameEntry(up_st, st)) {
      // Another device above (a host without mount-root marks), or the root
      // of the name space: this directory is the top.
      host::CloseDir(up);
      struct stat by_path;
      if (host::StatQuiet(path, by_path) != 0 || !SameEntry(st, by_path)) break;
      top_path = path;
      return true;
    }
    host::CloseDir(top_fd);
    top_fd = up;
    path = ParentOf(path);
  }
  host::CloseDir(top_fd);
  top_fd = -1;
  return false;
}

Trashed MoveIntoTrash(const TrashCan& can, int dirfd, const std::string& name,
                      const std::string& original, std::string* trashed_as) {
  if (!can.ok()) return Trashed::kNoTrash;
  const int64_t fixed = FixedClock();
  const std::string text =
      TrashInfoText(PathForInfo(can, original), fixed >= 0 ? fixed : host::RealTimeNow().tv_sec);
  for (int n = 1;; ++n) {
    const std::string candidate = CandidateName(name, n);
    const std::string info_name = candidate + kInfoSuffix;
    const int fd =
        host::OpenAt(can.info, info_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, true);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Trashed::kNoTrash;
    }
    const bool written = WriteWhole(fd, text);
    host::StampWithFixedClock(fd);
    if (host::Close(fd) != 0 || !written) {
      host::UnlinkAtQuiet(can.info, info_name.c_str());
      return Trashed::kNoTrash;
    }
    if (host::RenameNoReplaceAt(dirfd, name, can.files, candidate) == 0) {
      if (trashed_as) *trashed_as = candidate;
      return Trashed::kMoved;
    }
    const int err = errno;
    host::UnlinkAtQuiet(can.info, info_name.c_str());
    errno = err;
    // An entry left in files/ without its info file (by a tool cut short)
    // keeps its name; the next one is tried.
    if (err == EEXIST) continue;
    if (err == EXDEV) return Trashed::kNoTrash;
    return Trashed::kRefused;
  }
}

Trashed MoveToTrashAt(int dirfd, const std::string& name, const std::string& host_path,
                      const std::string& home_trash, std::string* trashed_as) {
  dev_t device = 0;
  if (!EntryDevice(dirfd, name, device)) return Trashed::kRefused;
  TrashCan can;
  if (OpenHomeTrash(home_trash, device, can)) {
    const Trashed home = MoveIntoTrash(can, dirfd, name, host_path, trashed_as);
    // The same device and still another mount (a bind mount of the home file
    // system): the rename cannot cross it, the top directory's trash can take it.
    if (home != Trashed::kNoTrash || errno != EXDEV) return home;
  }
  if (!OpenTopTrashOf(dirfd, ParentOf(host_path), can)) return Trashed::kNoTrash;
  return MoveIntoTrash(can, dirfd, name, host_path, trashed_as);
}

std::string TrashInfoText(std::string_view path, int64_t when) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
        b == '_' || b == '.' || b == '~' || b == '/') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[b >> 4];
      encoded += kHex[b & 0x0F];
    }
  }
  const time_t t = static_cast<time_t>(when);
  struct tm local = {};
  host::LocalTime(t, local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + encoded + "\nDeletionDate=" + date + "\n";
}

namespace {

// Locates an existing entry of a drive for a move to the trash. 0, or the DOS
// error (`missing` for an entry that is not there).
int LocateForTrash(std::string_view dos_path, Located& loc, int missing) {
  const int r = Locate(dos_path, loc, LocateFor::kChange);
  if (r != 0) return r == 15 ? 3 : r;
  if (loc.index < 0) return missing;
  return 0;
}

// Moves the located entry and tells the view: 0, kNoTrashHere or the DOS error of
// a refused move (`refused`, or 2 for an entry gone meanwhile).
int MoveLocated(Located& loc, bool directory, int refused) {
  const int dir = loc.parent_fd.fd();
  switch (MoveToTrashAt(dir, loc.host_name, loc.host, HomeTrashPath())) {
    case Trashed::kMoved:
      loc.parent->MarkGone(loc.name, dir);
      ForgetAttributeBits(loc.host);
      if (directory) ForgetIdentitiesUnder(loc.host);
      return 0;
    case Trashed::kNoTrash:
      return kNoTrashHere;
    case Trashed::kRefused:
      break;
  }
  return host::DosError(HostOpKind::kWrite) == 2 ? 2 : refused;
}

// Whether the directory `name` in `dirfd` holds any entry.
bool HoldsEntries(int dirfd, const std::string& name) {
  const int fd = host::OpenDirAt(dirfd, name, false);
  if (fd < 0) return true;  // what cannot be looked into is not taken for empty
  bool any = false;
  {
    host::DirReader reader(fd);
    host::DirEntry entry;
    errno = 0;
    while (!any && reader.Next(entry)) {
      const std::string_view n(entry.name);
      any = n != "." && n != "..";
      errno = 0;
    }
    if (!reader.ok() || (!any && errno != 0)) any = true;
  }
  host::CloseDir(fd);
  return any;
}

}  // namespace

int TrashFile(std::string_view dos_path, bool even_read_only) {
  Located loc;
  if (const int r = LocateForTrash(dos_path, loc, 2); r != 0) return r;
  if (loc.at_root) return 5;
  const int dir = loc.parent_fd.fd();
  struct stat st;
  if (host::StatAt(dir, loc.host_name, st) != 0) return host::DosError(HostOpKind::kRead);
  if (S_ISDIR(st.st_mode)) return 5;
  // A link's read-only bit is its target's, which the link's move leaves alone.
  struct stat link;
  const bool is_link = host::LstatAt(dir, loc.host_name, link) == 0 && S_ISLNK(link.st_mode);
  if (!is_link && !(st.st_mode & S_IWUSR) && !even_read_only) return 5;
  if (loc.write_protected || loc.drive->read_only) return kNoTrashHere;
  return MoveLocated(loc, false, 5);
}

int TrashDirectory(std::string_view dos_path, bool even_full) {
  Located loc;
  if (const int r = LocateForTrash(dos_path, loc, 3); r != 0) return r;
  if (loc.at_root) return 16;
  if (const Drive* d = GetDrive(loc.drive_index); d && d->cwd == loc.resolved.components) {
    return 16;
  }
  const int dir = loc.parent_fd.fd();
  struct stat st;
  if (host::LstatAt(dir, loc.host_name, st) != 0) {
    host::DosError(HostOpKind::kRead);
    return 3;
  }
  const bool link = S_ISLNK(st.st_mode);
  if (link && host::StatAt(dir, loc.host_name, st) != 0) {
    host::DosError(HostOpKind::kRead);
    return 3;
  }
  if (!S_ISDIR(st.st_mode)) return 3;
  if (loc.write_protected || loc.drive->read_only) return kNoTrashHere;
  // The trash is found before the directory is looked into, so that where
  // there is none the user is asked about that first.
  dev_t device = 0;
  if (!EntryDevice(dir, loc.host_name, device)) return 3;
  {
    TrashCan can;
    if (!OpenHomeTrash(HomeTrashPath(), device, can) &&
        !OpenTopTrashOf(dir, loc.parent_host, can)) {
      return kNoTrashHere;
    }
  }
  // A link goes as the link, whatever its target holds.
  if (!link && !even_full && HoldsEntries(dir, loc.host_name)) return 5;
  return MoveLocated(loc, !link, 5);
}

}  // namespace dos
