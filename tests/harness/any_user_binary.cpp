/*
 * Builds the copy once, inside the initializer of a function-local static, so later calls return
 * the same path.
 */
#include "harness/any_user_binary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fw_test {
namespace {

// The copy and its directory, removed at the end of the test program.
struct Copy {
  std::string dir;
  std::string binary;
  ~Copy() {
    if (dir.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

}  // namespace

const std::string& AnyUserBinary() {
  static const Copy copy = [] {
    Copy made;
    char tmpl[] = "/tmp/fileward-bin-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp");
    // Set before the copying and the chmod, so that a throw from either still removes the
    // directory.
    made.dir = tmpl;
    made.binary = made.dir + "/fileward";
    std::filesystem::copy_file(FILEWARD_BINARY, made.binary);
    // mkdtemp gives the directory mode 0700, which would keep other users from reaching the
    // binary.
    if (::chmod(made.dir.c_str(), 0755) != 0 || ::chmod(made.binary.c_str(), 0755) != 0)
      throw std::runtime_error("chmod " + made.binary);
    return made;
  }();
  return copy.binary;
}

}  // namespace fw_test
