#pragma once
// The built program where any user may run it, for tests that run it as another
// user (as `nobody`, so that what it may not write stays unwritten): the build
// tree may lie under a directory that only its owner can enter, such as a home
// directory of mode 0700 or a folder made by mktemp -d.

#include <string>

namespace fw_test {

/// Host path of a copy of FILEWARD_BINARY in a directory of its own under /tmp,
/// both readable and searchable by every user. Made at the first call and removed
/// when the test program ends. Throws std::runtime_error when it cannot be made.
const std::string& AnyUserBinary();

}  // namespace fw_test
