#pragma once
// The program search of I: a name looked for along the invoke path, directory by
// directory, with the extensions a program may have.

#include <string>
#include <string_view>

namespace fw {

/// Looks for `name` in each directory of `invoke_path` (directories separated by
/// ';', taken from left to right; the candidate is the directory, a backslash
/// unless it ends in one, and the name). A name with a '.' must exist as it is
/// (find first with every attribute). A name without one is tried with ".COM",
/// ".EXE" and ".BAT" in that order, and then bare when it is a host executable;
/// the first that exists wins, so an earlier directory beats a better
/// extension in a later one. An empty element between two ';' is passed over;
/// an empty last element (a path ending in ';', or an empty path) is the root of
/// the current drive. Returns true with `name` replaced by the candidate found
/// (directory, backslash, name, extension); false with `name` unchanged.
bool ProgramSearch(std::string_view invoke_path, std::string& name);

}  // namespace fw
