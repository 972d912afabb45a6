#pragma once
// Where a host path that the user gave (a start directory, an entry of PATH or
// COMSPEC) lies in the drives' view: on a drive, with its DOS path; on no drive;
// or nowhere, because nothing of the kind is there.

#include <string>
#include <string_view>

namespace dos {

enum class HostPlace {
  kMissing,    // no entry of the kind asked for (or it cannot be looked at)
  kOnNoDrive,  // it exists, and no drive's root holds it
  kOnDrive,    // it exists and a drive holds it
};

/// Looks up `host_path` (relative to the host's current directory, symbolic
/// links followed) as an existing directory when `directory` is true, else as an
/// existing entry that is not a directory. For kOnDrive sets `dos_path` to its
/// DOS path ("C:\USR\BIN"), each component in its 8.3 name; leaves it alone
/// otherwise. A drive that is not ready holds nothing: kMissing.
HostPlace PlaceOfHostPath(std::string_view host_path, bool directory, std::string& dos_path);

}  // namespace dos
