/*
 * Builds the drive table from mapping texts and translates paths between DOS and the host.
 * ParseDriveSpecs turns the texts into specs, and InitDrives fills the table from them, spreads
 * write protection and sets the starting drive and directory; the path functions read that table,
 * so it must be set up first. From DOS to host, ResolveDosPath works on text and the current
 * directories alone, and Locate then walks the host tree. From host to DOS, the drive with the
 * deepest matching root is chosen and the directory views supply the DOS name of each component
 * below it.
 */
#include "platform/drives.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/critical_error.h"
#include "platform/dos_error.h"
#include "platform/drive_table.h"
#include "platform/host_calls.h"

namespace dos {
namespace {

bool ParseBytes(std::string_view s, uint64_t& out) {
  // At most 19 digits are taken because the largest such number still fits 64 bits, so the sum
  // below cannot overflow.
  if (s.empty() || s.size() > 19) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  out = v;
  return true;
}

// Empty pieces are kept and there is at least one piece, even for empty text, so a caller may use
// parts[0] unasked.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  while (true) {
    size_t at = s.find(sep);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) break;
    s = s.substr(at + 1);
  }
  return parts;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Host components of `path` (absolute, lexical), "." dropped; false on "..".
bool HostComponents(std::string_view path, std::vector<std::string_view>& out) {
  // The pieces are views into `path`, whose text must outlive `out`.
  out.clear();
  for (std::string_view c : Split(path, '/')) {
    if (c.empty() || c == ".") continue;
    if (c == "..") return false;
    out.push_back(c);
  }
  return true;
}

// The mapped drive whose root holds `path` most closely, with the number of
// the path's components that the root takes up; -1 when none does.
int DriveHolding(std::string_view path, size_t& root_depth) {
  std::vector<std::string_view> pc, rc;
  if (path.empty() || path[0] != '/' || !HostComponents(path, pc)) return -1;
  int best = -1;
  for (int i = 0; i < 26; ++i) {
    const Drive* d = GetDrive(i);
    if (d == nullptr || !HostComponents(d->root, rc)) continue;
    // A deeper root wins, and of equal roots the lowest drive letter. With C: on "/" and D: on
    // "/home/u", "/home/u/src" belongs to D: with depth 2. root_depth means something only once
    // `best` is set.
    if (rc.size() > pc.size() || (best >= 0 && rc.size() <= root_depth)) continue;
    bool prefix = true;
    // Whole components are compared, not text, so a root "/home/u" does not hold "/home/user".
    for (size_t k = 0; k < rc.size() && prefix; ++k) prefix = rc[k] == pc[k];
    if (prefix) {
      best = i;
      root_depth = rc.size();
    }
  }
  return best;
}

// DOS components of the host `path` below the root of `drive` (depth given).
std::optional<std::vector<std::string>> DosComponentsBelow(int drive, std::string_view path,
                                                           size_t depth) {
  std::vector<std::string_view> pc;
  HostComponents(path, pc);
  std::vector<std::string> out;
  std::string dir = GetDrive(drive)->root;
  for (size_t k = depth; k < pc.size(); ++k) {
    int err = 0;
    DirView* view = ViewOf(dir, err);
    if (!view) return std::nullopt;
    // The name is taken from the directory's view, so a host name that is not 8.3 gets the alias
    // the view gives it. One name without a DOS form fails the whole path.
    std::optional<Name11> n = view->DosNameOf(pc[k]);
    if (!n) return std::nullopt;
    out.push_back(From11(*n));
    // The walk goes on by the host spelling; the DOS name may differ from it.
    dir = JoinHost(dir, pc[k]);
  }
  return out;
}

}  // namespace

bool ParseDriveSpec(std::string_view mapping, DriveSpec& out, std::string& error) {
  auto bad = [&](const char* why) {
    error = "bad drive mapping '" + std::string(mapping) + "': " + why;
    return false;
  };
  if (mapping.size() < 3 || mapping[1] != '=') return bad("expected LETTER=PATH");
  char letter = Upper(mapping[0]);
  if (letter < 'A' || letter > 'Z') return bad("drive letter must be A to Z");
  // A colon ends the path and starts an option, so in "D=/srv/data:ro:label=WORK" parts[0] is the
  // path and the rest are options.
  std::vector<std::string_view> parts = Split(mapping.substr(2), ':');
  DriveSpec d;
  d.letter = letter;
  d.root = std::string(parts[0]);
  if (d.root.empty()) return bad("empty path");
  for (size_t i = 1; i < parts.size(); ++i) {
    std::string_view opt = parts[i];
    uint64_t v = 0;
    if (opt == "ro") {
      d.read_only = true;
    } else if (opt.substr(0, 6) == "label=") {
      std::string label(opt.substr(6));
      if (label.empty() || label.size() > 11) return bad("label must be 1 to 11 characters");
      for (char& c : label) {
        c = Upper(c);
        if (!IsDosNameChar(static_cast<unsigned char>(c)) && c != ' ')
          return bad("label holds a character DOS refuses");
      }
      // An option given twice keeps its last value.
      d.label = label;
    } else if (opt.substr(0, 5) == "size=" && ParseBytes(opt.substr(5), v)) {
      d.size = v;
    } else if (opt.substr(0, 5) == "free=" && ParseBytes(opt.substr(5), v)) {
      d.free = v;
    } else {
      // A size= or free= whose number ParseBytes refuses also ends up here.
      return bad("unknown option");
    }
  }
  out = std::move(d);
  return true;
}

bool ParseDriveSpecs(std::string_view text, std::vector<DriveSpec>& out, std::string& error) {
  // A comma ends a mapping unless escaped; only the two escapes are taken, so a
  // lone backslash in a host path needs no escape of its own.
  std::string mapping;
  for (size_t i = 0; i <= text.size(); ++i) {
    // The end of the text acts as a last comma, so the final mapping is parsed by the same branch.
    // Empty pieces, as from a doubled or trailing comma, are skipped.
    if (i == text.size() || text[i] == ',') {
      if (!mapping.empty()) {
        DriveSpec d;
        // Mappings before the bad one are already in `out` when this returns false.
        if (!ParseDriveSpec(mapping, d, error)) return false;
        out.push_back(std::move(d));
      }
      mapping.clear();
    } else if (text[i] == '\\' && i + 1 < text.size() &&
               (text[i + 1] == ',' || text[i + 1] == '\\')) {
      mapping.push_back(text[++i]);
    } else {
      mapping.push_back(text[i]);
    }
  }
  return true;
}

bool InitDrives(const std::vector<DriveSpec>& specs, const std::string& host_cwd,
                std::string& error) {
  ClearDriveTable();
  std::vector<DriveSpec> all;
  // C: on the host root comes first, so that a mapping for C among the specs replaces it.
  all.push_back(DriveSpec{'C', "/", false, "", std::nullopt, std::nullopt});
  all.insert(all.end(), specs.begin(), specs.end());
  for (size_t k = 0; k < all.size(); ++k) {
    const DriveSpec& s = all[k];
    bool replaced = false;  // a later mapping for the letter wins; this one is never looked at
    for (size_t j = k + 1; j < all.size(); ++j) replaced = replaced || all[j].letter == s.letter;
    if (replaced) continue;
    std::string resolved;
    struct stat st;
    bool mount_root = false;
    // Roots are stored resolved, because DriveHolding compares them with paths as text. A missing
    // root fails the whole set-up, with the drives before it already in the table.
    if (!host::RealPath(s.root, resolved) ||
        host::StatMountRootQuiet(resolved, st, mount_root) != 0 || !S_ISDIR(st.st_mode)) {
      error = std::string("drive ") + s.letter + ": root directory " + s.root + " does not exist";
      return false;
    }
    Drive& d = DriveSlot(s.letter - 'A');
    d = Drive{};
    d.mapped = true;
    d.root = resolved;
    // The host root is left unmarked, so the ready checks do not ask about its mount.
    d.mount_root = mount_root && resolved != "/";
    d.read_only = s.read_only;
    d.label = s.label;
    d.size = s.size;
    d.free = s.free;
  }
  // A write-protected mapping protects its host tree through every drive: a
  // drive whose root lies in that tree is write-protected as a whole, and the
  // walk of a path down from any other root checks each directory it opens.
  for (int i = 0; i < 26; ++i) {
    const Drive& d = DriveSlot(i);
    struct stat st;
    // The protected roots must all be known before the next loop: a drive may lie in the tree of
    // one with a later letter.
    if (d.mapped && d.read_only && host::StatQuiet(d.root, st) == 0) AddProtectedRoot(st);
  }
  for (int i = 0; i < 26; ++i) {
    Drive& d = DriveSlot(i);
    if (!d.mapped || d.read_only || !AnyProtectedRoots()) continue;
    std::vector<std::string_view> comps;
    HostComponents(d.root, comps);
    std::string prefix = "/";
    // k = 0 tests "/" itself, and each later k one directory more. For a root "/srv/data/x" with
    // "/srv/data" protected, the match comes at k = 2 and makes the drive read-only.
    for (size_t k = 0; k <= comps.size() && !d.read_only; ++k) {
      if (k > 0) prefix = JoinHost(prefix, comps[k - 1]);
      struct stat st;
      if (host::StatQuiet(prefix, st) == 0 && IsProtectedRoot(st)) d.read_only = true;
    }
  }
  std::string cwd;
  // The start directory is resolved as the drive roots were; a path through a link would otherwise
  // match no root, or the wrong one.
  if (!host::RealPath(host_cwd, cwd)) cwd = host_cwd;
  size_t depth = 0;
  int drive = DriveHolding(cwd, depth);
  if (drive < 0) return true;  // outside every drive: C:'s root
  SetCurrentDriveIndex(drive);
  // A start directory that cannot be read (a disk error while its names are
  // looked up) is passed over as one that is not under a drive: the program
  // starts at the drive's root, and the first directory read, which can report a
  // disk error, shows whether the disk is still bad.
  try {
    // When a component has no DOS name, cwd stays empty, which is the drive's root.
    if (auto comps = DosComponentsBelow(drive, cwd, depth)) DriveSlot(drive).cwd = *comps;
  } catch (const CriticalError&) {
  }
  return true;
}

bool DriveExists(char letter) {
  char l = Upper(letter);
  return l >= 'A' && l <= 'Z' && GetDrive(l - 'A') != nullptr;
}

int DriveCount() {
  int n = 0;
  for (int i = 0; i < 26; ++i) {
    // The highest mapped letter counts, gaps included: with only C: and E: mapped the answer is 5.
    if (GetDrive(i) != nullptr) n = i + 1;
  }
  return n;
}

int ResolveDosPath(std::string_view path, ResolvedPath& out) {
  int drive = CurrentDriveIndex();
  if (path.size() >= 2 && path[1] == ':') {
    char l = Upper(path[0]);
    if (l < 'A' || l > 'Z') return kErrPathNotFound;
    drive = l - 'A';
    path.remove_prefix(2);
  }
  const Drive* d = GetDrive(drive);
  if (!d) return kErrInvalidDrive;
  std::vector<std::string> comps;
  bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  // A relative path starts from the current directory of the drive it names, not of the current
  // drive: "D:X" goes below D:'s own directory.
  if (!absolute) comps = d->cwd;
  if (absolute) path.remove_prefix(1);
  std::string norm;
  while (!path.empty()) {
    size_t at = path.find_first_of("\\/");
    std::string_view c = path.substr(0, at);
    // Taken before `path` moves on, as it needs the position of the separator in the old text.
    bool last = at == std::string_view::npos || at + 1 == path.size();
    path = at == std::string_view::npos ? std::string_view() : path.substr(at + 1);
    if (c.empty()) {
      // An empty component is accepted only at the end: two backslashes after a name are harmless,
      // two between names make the path malformed.
      if (!last) return kErrPathNotFound;
      break;
    }
    if (c == ".") continue;
    if (c == "..") {
      // At the root ".." stays at the root. With current directory A\B, "..\x.txt" gives A and
      // X.TXT.
      if (!comps.empty()) comps.pop_back();
      continue;
    }
    if (!NormalizeDosComponent(c, norm)) return kErrPathNotFound;
    comps.push_back(norm);
  }
  // `out` is written only on success, so a failed call leaves the caller's value as it was.
  out.drive = drive;
  out.components = std::move(comps);
  return 0;
}

std::string FormatDosPath(const ResolvedPath& path) {
  std::string s;
  s += static_cast<char>('A' + path.drive);
  s += ":\\";
  // Separators go only between components, so the root alone ends in a backslash, "C:\";
  // DosPathOfTypedHostPath allows for that.
  for (size_t i = 0; i < path.components.size(); ++i) {
    if (i) s += '\\';
    s += path.components[i];
  }
  return s;
}

int DosToHostPath(std::string_view dos_path, std::string& host_path) {
  Located loc;
  int r = Locate(dos_path, loc);
  if (r != 0) return r;
  // Locate reports success when only the last component is absent, leaving index at -1; here that
  // is "file not found".
  if (!loc.at_root && loc.index < 0) return kErrFileNotFound;
  host_path = loc.host;
  return 0;
}

std::optional<std::string> HostToDosPath(std::string_view host_path) {
  auto attempt = [](std::string_view p) -> std::optional<std::string> {
    size_t depth = 0;
    int drive = DriveHolding(p, depth);
    if (drive < 0) return std::nullopt;
    auto comps = DosComponentsBelow(drive, p, depth);
    if (!comps) return std::nullopt;
    ResolvedPath rp;
    rp.drive = drive;
    rp.components = *comps;
    return FormatDosPath(rp);
  };
  // The path is tried as given first, so one that goes through a link below a drive keeps its
  // spelling. Only when that fails are links resolved, and a second try is made only if the text
  // changed.
  if (auto s = attempt(host_path)) return s;
  std::string resolved;
  if (host::RealPath(std::string(host_path), resolved) && host_path != resolved)
    return attempt(resolved);
  return std::nullopt;
}

std::optional<std::string> DosPathOfTypedHostPath(std::string_view host_path) {
  std::string absolute(host_path);
  if (absolute.empty() || absolute[0] != '/') {
    std::string cwd;
    if (!host::CurrentDirectory(cwd)) return std::nullopt;
    absolute = cwd + "/" + absolute;
  }
  // "." and ".." are removed as text, without asking the host, so the path need not exist.
  std::filesystem::path path = std::filesystem::path(absolute).lexically_normal();
  std::string missing;
  // Takes components off the end until the rest has a DOS path, then puts them back. If "/home/u"
  // is C:\HOME\U and "new/a.txt" below it does not exist yet, `missing` grows from "A.TXT" to
  // "NEW\A.TXT" and the result is C:\HOME\U\NEW\A.TXT.
  for (;;) {
    if (std::optional<std::string> dos = HostToDosPath(path.string())) {
      if (missing.empty()) return dos;
      if (dos->back() != '\\') *dos += '\\';
      return *dos + missing;
    }
    // Only the host root is left and no drive holds it, so there is nothing more to take off.
    if (!path.has_relative_path()) return std::nullopt;
    std::string part = path.filename().string();
    // Without this step an empty part would be put into `missing` and double a backslash.
    if (part.empty()) {  // a trailing separator
      path = path.parent_path();
      continue;
    }
    // These parts have no view entry to name them, so they are only upper-cased, not cut to 8.3.
    for (char& c : part) c = Upper(c);
    missing = missing.empty() ? part : part + "\\" + missing;
    path = path.parent_path();
  }
}

}  // namespace dos
