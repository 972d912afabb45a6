#include "platform/same_file.h"

#include <sys/stat.h>

#include <string>

#include "platform/critical_error.h"
#include "platform/drives.h"
#include "platform/host_calls.h"

namespace dos {
namespace {

// The device and inode of an existing entry, following links; false when there
// is none (or it cannot be looked at without a critical error).
bool Identity(std::string_view dos_path, struct stat& st, bool follow = true) {
  std::string host;
  if (DosToHostPath(dos_path, host) != 0) return false;
  if ((follow ? host::Stat(host, st) : host::Lstat(host, st)) != 0) {
    host::DosError(HostOpKind::kRead);  // the critical ones throw
    return false;
  }
  return true;
}

}  // namespace

bool SameFile(std::string_view a, std::string_view b, SecondPath second) {
  ResolvedPath ra, rb;
  if (ResolveDosPath(a, ra) == 0 && ResolveDosPath(b, rb) == 0 &&
      FormatDosPath(ra) == FormatDosPath(rb)) {
    return true;
  }
  struct stat sa, sb;
  return Identity(a, sa) && Identity(b, sb, second == SecondPath::kFollowLink) &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace dos
