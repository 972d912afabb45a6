/*
 * Turns a directory tree into a sorted map from relative path to a short description, and reports
 * how two such maps differ. TreeManifest walks the tree and has Describe sum up each entry.
 * ManifestDiff works on the maps alone, so the same tree can be recorded before and after a
 * change.
 */
#include "harness/tree_manifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace fw_test {
namespace {

namespace fs = std::filesystem;

std::string Describe(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return "unreadable";
  // A directory is its mode alone: its size follows its entries on some file
  // systems, and the entries are in the manifest themselves.
  if (S_ISDIR(st.st_mode)) return "dir " + std::to_string(st.st_mode & 07777);
  char head[64];
  // The mode is octal and includes the file type, so a 5-byte regular file with mode 0644 starts
  // with "100644 5 ". Directories above print theirs in decimal, 0755 as 493.
  std::snprintf(head, sizeof head, "%o %lld ", static_cast<unsigned>(st.st_mode),
                static_cast<long long>(st.st_size));
  if (S_ISLNK(st.st_mode)) {
    std::error_code ec;
    return head + fs::read_symlink(p, ec).string();
  }
  if (!S_ISREG(st.st_mode)) return head;
  // FIFOs and devices are described by type alone: opening one could block.
  const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::string(head) + "unreadable";
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0)
    for (ssize_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(buf[i])) * 1099511628211ull;
  ::close(fd);
  char sum[24];
  std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(h));
  return head + std::string(sum);
}

}  // namespace

Manifest TreeManifest(const std::string& root) {
  Manifest m;
  std::error_code ec;
  // A directory that may not be opened is listed itself, but its contents are passed over.
  for (auto it = fs::recursive_directory_iterator(
           root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::end(it); it.increment(ec))
    m[fs::relative(it->path(), root).string()] = Describe(it->path());
  return m;
}

std::string ManifestDiff(const Manifest& before, const Manifest& after) {
  std::string diff;
  // This pass finds what is gone or changed, the second what is new; map order keeps each pass
  // sorted by path.
  for (const auto& [path, what] : before) {
    const auto it = after.find(path);
    if (it == after.end())
      diff += "gone " + path + "\n";
    else if (it->second != what)
      diff += "changed " + path + " (" + what + " -> " + it->second + ")\n";
  }
  for (const auto& [path, what] : after)
    if (!before.count(path)) diff += "new " + path + "\n";
  return diff;
}

}  // namespace fw_test
