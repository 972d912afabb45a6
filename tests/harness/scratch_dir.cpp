#include "harness/scratch_dir.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

namespace fw_test {
namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string& prefix) {
  std::string tmpl = "/tmp/" + prefix + "XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp " + tmpl);
  char real[PATH_MAX];
  if (::realpath(tmpl.c_str(), real) == nullptr) throw std::runtime_error("realpath " + tmpl);
  path_ = real;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // Entries made read-only or unsearchable must be opened up again to be
  // removed; a directory is opened up before it is walked into.
  ::chmod(path_.c_str(), 0755);
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_symlink(ec)) continue;
    ::chmod(it->path().c_str(), it->is_directory(ec) ? 0755 : 0644);
  }
  fs::remove_all(path_, ec);
}

}  // namespace fw_test
