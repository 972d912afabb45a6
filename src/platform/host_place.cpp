#include "platform/host_place.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/critical_error.h"
#include "platform/drive_table.h"
#include "platform/drives.h"
#include "platform/host_calls.h"

namespace dos {
namespace {

// True when `path` (absolute, lexically normal) is a drive's root or lies below
// one. Drive roots are canonical, so the canonical form of a path is the one to
// ask about.
bool HeldByADrive(const std::string& path) {
  for (int i = 0; i < 26; ++i) {
    const Drive* drive = GetDrive(i);
    if (drive == nullptr) continue;
    const std::string& root = drive->root;
    if (root == "/" || path == root ||
        (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
         path[root.size()] == '/'))
      return true;
  }
  return false;
}

}  // namespace

HostPlace PlaceOfHostPath(std::string_view host_path, bool directory, std::string& dos_path) {
  const std::string typed(host_path);
  std::string resolved;
  struct stat st;
  if (typed.empty() || !host::RealPath(typed, resolved) || host::StatQuiet(resolved, st) != 0 ||
      S_ISDIR(st.st_mode) != directory)
    return HostPlace::kMissing;
  std::string absolute = typed;
  if (absolute[0] != '/') {
    std::string cwd;
    if (!host::CurrentDirectory(cwd)) return HostPlace::kMissing;
    absolute = cwd + "/" + absolute;
  }
  try {
    // The path as given first: a drive may hold it through a symbolic link that
    // leads out of its root, and the user reached it that way.
    if (std::optional<std::string> dos = HostToDosPath(absolute)) {
      dos_path = *dos;
      return HostPlace::kOnDrive;
    }
  } catch (const CriticalError&) {
    return HostPlace::kMissing;
  }
  const std::string normal = std::filesystem::path(absolute).lexically_normal().string();
  // Held by a drive but not nameable (a directory on the way cannot be listed):
  // nothing the user could fix by mapping a drive, so not "on no drive".
  if (HeldByADrive(resolved) || HeldByADrive(normal)) return HostPlace::kMissing;
  return HostPlace::kOnNoDrive;
}

}  // namespace dos
