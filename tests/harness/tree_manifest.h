#pragma once
// A checksum manifest of a host tree: what a test compares before and after a
// run to prove that nothing in it changed.

#include <map>
#include <string>

namespace fw_test {

/// Relative path -> "mode size checksum" (a link: its target text; a directory:
/// its permission bits). Links
/// are not followed; an entry that cannot be read shows as "unreadable".
using Manifest = std::map<std::string, std::string>;

/// The manifest of everything under `root` (not `root` itself).
Manifest TreeManifest(const std::string& root);

/// The paths that differ between two manifests, one per line ("changed PATH",
/// "new PATH", "gone PATH"); empty when they are equal.
std::string ManifestDiff(const Manifest& before, const Manifest& after);

}  // namespace fw_test
