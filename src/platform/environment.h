#pragma once
// The environment as the program reads it: the host's, with PATH and COMSPEC in
// DOS form where they name host directories under a mapped drive
// ("/usr/bin:/bin" becomes "C:\USR\BIN;C:\BIN"). Children get the host
// environment unchanged.

#include <string>
#include <vector>

namespace dos {

/// The environment block: "NAME=value" strings each ending in NUL, then one more
/// NUL, every host variable in the host's order. Built on first use, after the
/// drives are set up.
const std::string& EnvironmentBlock();

/// An entry of PATH, or COMSPEC, that names an existing host directory (for
/// COMSPEC, file) that no drive holds, and that the block therefore leaves out.
struct EntryOnNoDrive {
  std::string variable;  // "PATH" or "COMSPEC"
  std::string entry;     // as the host environment gives it
};

/// The entries the block had to leave out because they lie on no drive, in the
/// order of the host environment. Built with the block.
const std::vector<EntryOnNoDrive>& EntriesOnNoDrive();

}  // namespace dos
