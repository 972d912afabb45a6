#pragma once
// The environment as the program reads it: the host's, with PATH and COMSPEC in
// DOS form where they name host directories under a mapped drive
// ("/usr/bin:/bin" becomes "C:\USR\BIN;C:\BIN"). Children get the host
// environment unchanged.

#include <string>

namespace dos {

/// The environment block: "NAME=value" strings each ending in NUL, then one more
/// NUL. Built on first use, after the drives are set up.
const std::string& EnvironmentBlock();

}  // namespace dos
