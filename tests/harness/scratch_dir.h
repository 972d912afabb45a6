#pragma once
// A fresh directory of its own under /tmp for one test, removed with
// everything in it when the test ends.

#include <string>

namespace fw_test {

class ScratchDir {
 public:
  /// Makes /tmp/<prefix>XXXXXX (mode 0700) and takes its real path, so that
  /// paths the program builds from it compare equal; throws when it cannot.
  explicit ScratchDir(const std::string& prefix = "fw-scratch-");
  /// Removes the directory and everything below it, entries a test made
  /// read-only or unsearchable included.
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace fw_test
