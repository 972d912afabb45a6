// TEMPORARY: weak stand-ins for the drive, directory and exit services, so that
// the console and EXEC tests link before the file-system half of the layer is
// in. Each is __attribute__((weak)); the real definitions replace them. Delete
// this file once the real services are merged.
//
// Only what the console tests use is modelled: drives mapped onto host roots,
// one current directory per drive, DOS paths whose host names are the lower
// case of the DOS names.

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/directories.h"
#include "platform/drives.h"
#include "platform/platform.h"

namespace dos {
void SetLastReturnCode(int code);
}

namespace {

// State shared by all the services below. Drives are numbered from 0 here, so 2 is C: and 3 is D:.
// An empty component list means the drive's root directory.
struct StubDrives {
  std::map<int, std::string> roots;                      // 0 = A
  std::map<int, std::vector<std::string>> current_dirs;  // upper case components
  int current = 2;
};

StubDrives& Drives() {
  static StubDrives d;
  return d;
}

std::string Upper(std::string s) {
  // The cast matters because toupper is undefined for negative values, which a plain char above
  // 0x7F may have.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Splits a DOS path into a drive and upper case components without touching the host. With D:
// current and SUB as its directory, "..\x.txt" gives drive 3 and {X.TXT}. An unmapped drive
// returns false and leaves comps as it was.
bool Resolve(std::string_view path, int& drive, std::vector<std::string>& comps) {
  StubDrives& d = Drives();
  drive = d.current;
  if (path.size() >= 2 && path[1] == ':') {
    drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A';
    path.remove_prefix(2);
  }
  if (!d.roots.count(drive)) return false;
  comps.clear();
  // "D:x" starts from D:'s current directory, "D:\x" from its root. An empty path or a bare "D:"
  // names the current directory itself.
  if (path.empty() || (path[0] != '\\' && path[0] != '/')) comps = d.current_dirs[drive];
  std::string part;
  auto push = [&] {
    if (part == "..") {
      // ".." at the root stays at the root.
      if (!comps.empty()) comps.pop_back();
    } else if (!part.empty() && part != ".") {
      comps.push_back(Upper(part));
    }
    part.clear();
  };
  for (char c : path) {
    if (c == '\\' || c == '/') {
      push();
    } else {
      part.push_back(c);
    }
  }
  // The last component has no separator after it. After a trailing separator, part is empty and
  // push adds nothing.
  push();
  return true;
}

}  // namespace

namespace dos {

__attribute__((weak)) bool InitDrives(const std::vector<DriveSpec>& specs,
                                      const std::string& host_cwd, std::string& error) {
  StubDrives& d = Drives();
  d.roots.clear();
  d.current_dirs.clear();
  // C: is set first so that a spec for C can replace it.
  d.roots[2] = "/";
  for (const DriveSpec& s : specs) d.roots[s.letter - 'A'] = s.root;
  d.current = 2;
  // The map is walked in letter order and a later match wins: with D: on /tmp/x and that as
  // host_cwd, C: matches through "/" and D: then takes over.
  for (auto& [drive, root] : d.roots) {
    if (host_cwd.rfind(root, 0) == 0) d.current = drive;
  }
  error.clear();
  return true;
}

// Returns 0, or the DOS codes 2 (file not found), 3 (path not found) or 15 (invalid drive).
// host_path is written only on success.
__attribute__((weak)) int DosToHostPath(std::string_view dos_path, std::string& host_path) {
  int drive;
  std::vector<std::string> comps;
  if (!Resolve(dos_path, drive, comps)) return 15;
  std::string host = Drives().roots[drive];
  for (size_t i = 0; i < comps.size(); ++i) {
    if (host.empty() || host.back() != '/') host.push_back('/');
    host += Lower(comps[i]);
    struct stat st;
    // Only a missing last component is a missing file: for D:\A\B, no "b" gives 2, no "a" gives 3.
    if (stat(host.c_str(), &st) != 0) return i + 1 == comps.size() ? 2 : 3;
  }
  host_path = host;
  return 0;
}

// Picks the drive with the longest root that contains the path; on equal roots the higher letter
// wins. With D: on /tmp/d, /tmp/d/a/b becomes D:\A\B although C: contains it too. A path that does
// not exist on the host gives nullopt.
__attribute__((weak)) std::optional<std::string> HostToDosPath(std::string_view host_path) {
  StubDrives& d = Drives();
  struct stat st;
  if (stat(std::string(host_path).c_str(), &st) != 0) return std::nullopt;
  int best = -1;
  size_t best_len = 0;
  for (auto& [drive, root] : d.roots) {
    // The root "/" becomes an empty prefix so that the separator test below finds the path's own
    // leading slash.
    std::string prefix = root == "/" ? "" : root;
    // The separator test keeps /tmp/dd from counting as lying under /tmp/d.
    if (host_path.substr(0, prefix.size()) == prefix &&
        (host_path.size() == prefix.size() || host_path[prefix.size()] == '/') &&
        (best < 0 || prefix.size() >= best_len)) {
      best = drive;
      best_len = prefix.size();
    }
  }
  if (best < 0) return std::nullopt;
  std::string rest(host_path.substr(best_len));
  std::string dos;
  dos.push_back(static_cast<char>('A' + best));
  dos += ":";
  for (char c : Upper(rest)) dos.push_back(c == '/' ? '\\' : c);
  if (dos.size() == 2) dos += "\\";
  return dos;
}

__attribute__((weak)) int GetCurrentDisk() { return Drives().current; }

__attribute__((weak)) int GetCurrentDirectory(int drive, std::string& path) {
  StubDrives& d = Drives();
  // The argument is 0 for the current drive and 1 for A:, one higher than the keys of the maps.
  // The path returned has no drive or leading backslash, so the root gives an empty string.
  int letter = drive == 0 ? d.current : drive - 1;
  if (!d.roots.count(letter)) return 15;
  path.clear();
  for (const std::string& c : d.current_dirs[letter]) {
    if (!path.empty()) path.push_back('\\');
    path += c;
  }
  return 0;
}

// Moves the current directory of the drive named in the path and leaves the current drive alone.
// Nothing changes unless the path resolves on the host, and every failure is reported as 3.
__attribute__((weak)) int ChangeDirectory(std::string_view path) {
  int drive;
  std::vector<std::string> comps;
  if (!Resolve(path, drive, comps)) return 3;
  std::string host;
  if (DosToHostPath(path, host) != 0) return 3;
  Drives().current_dirs[drive] = comps;
  return 0;
}

__attribute__((weak)) void SetLastReturnCode(int) {}

__attribute__((weak)) void Terminate(int code) {
  // Pending output goes out before the console is suspended, since std::exit does not return.
  ConsoleFlush();
  ConsoleSuspend();
  std::exit(code);
}

}  // namespace dos
