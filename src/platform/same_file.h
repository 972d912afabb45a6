#pragma once
// Whether two DOS paths name one host file. Text comparisons cannot tell: a
// relative path, ".", "..", an 8.3 alias and its long name, a symbolic link, a
// hard link and two drive letters mapped onto one directory all reach the same
// file under different names. A command that writes one path while it reads the
// other asks here first, so that it never truncates its own input.

#include <string_view>

namespace dos {

/// How the second path's last component is taken.
enum class SecondPath {
  kFollowLink,  // as a create that follows links will reach it
  kLinkItself,  // a link there is the entry itself (a create that replaces links)
};

/// True when `a` and `b` resolve to the same DOS path, or when both name
/// existing host entries with the same device and inode (links followed, but
/// for a link that ends `b` under SecondPath::kLinkItself). False when either
/// cannot be resolved or looked at. Throws CriticalError when a drive is not
/// ready or the host answers with a critical error.
bool SameFile(std::string_view a, std::string_view b, SecondPath second = SecondPath::kFollowLink);

}  // namespace dos
