#pragma once
// Drive letters mapped onto host directories, each with its own current
// directory, and DOS path resolution. A path typed by the user is resolved in DOS
// terms first (upper case, '/' as '\', drive-relative forms, '.' and '..' stopping
// at the drive root); only the resolved DOS path is turned into a host path, one
// component at a time, through the 8.3 name view.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

/// One mapping, as written in FILEWARD_DRIVES or --drive:
/// `C=/srv/work:ro:label=WORK:size=BYTES:free=BYTES`.
struct DriveSpec {
  char letter = 0;                     // 'A'..'Z'
  std::string root;                    // host directory
  bool read_only = false;              // every write answers "write protect"
  std::string label;                   // volume label shown at the root, empty for none
  std::optional<uint64_t> size, free;  // fixed figures for disk free space
};

/// Parses one drive mapping, the whole of `mapping` (a comma is part of the path), as
/// --drive gives it. Returns false and sets `error` to a one-line message naming it.
bool ParseDriveSpec(std::string_view mapping, DriveSpec& out, std::string& error);

/// Parses comma-separated drive mappings, as FILEWARD_DRIVES gives them: `\,` is a
/// comma inside a mapping and `\\` a backslash (so `C=/x\\,D=/y` maps C: onto
/// "/x\"); any other backslash is itself. Empty mappings are skipped. Appends them
/// to `out`; returns false and sets `error` to a one-line message naming the bad
/// mapping.
bool ParseDriveSpecs(std::string_view text, std::vector<DriveSpec>& out, std::string& error);

/// Sets up the drive table: C: is the host root unless a mapping names C:, then the
/// specs in order (a later mapping for the same letter replaces an earlier one). The
/// current drive and directory become the host start directory `host_cwd`, seen
/// through the mapped drive whose root holds it most closely (C: when none does;
/// the drive's root when the start directory lies outside every drive).
/// Returns false with `error` set when a root does not exist at start-up.
bool InitDrives(const std::vector<DriveSpec>& specs, const std::string& host_cwd,
                std::string& error);

/// True when the letter (either case) is mapped.
bool DriveExists(char letter);

/// The 0-based number of the highest mapped drive plus one (DOS's "logical drives").
int DriveCount();

/// A DOS path resolved to its absolute DOS form.
struct ResolvedPath {
  int drive = 0;                        // 0 = A
  std::vector<std::string> components;  // upper case, no '.', no '..'; empty at the root
};

/// Resolves a DOS path against the per-drive current directories. Results:
/// 0; 15 when the drive is not mapped; 3 when the text cannot be a DOS path (a
/// character DOS refuses, a component longer than 8.3 after cutting is not
/// possible, an empty component in the middle). Nothing on the host is touched.
int ResolveDosPath(std::string_view path, ResolvedPath& out);

/// "C:\WORK\FILE.TXT" for a resolved path ("C:\" at the root).
std::string FormatDosPath(const ResolvedPath& path);

/// Turns a DOS path into the host path of an existing entry. Results: 0; 2 when
/// the last component does not exist; 3 when a directory on the way does not;
/// 15 for an unmapped drive. Throws CriticalError(kNotReady) when the drive's root
/// has vanished.
int DosToHostPath(std::string_view dos_path, std::string& host_path);

/// The DOS path ("C:\USR\BIN") of a host path that lies under a mapped drive, with
/// each component in its 8.3 DOS name; nullopt when no drive holds it.
std::optional<std::string> HostToDosPath(std::string_view host_path);

/// The DOS path of a host path that a user typed (relative to the host's current
/// directory, "." and ".." taken by their text). Components that do not exist
/// (yet) are taken over in upper case, so a missing file or directory still gets
/// a DOS path and fails where it is opened or created. nullopt when no drive
/// holds the path or the host's current directory cannot be had.
std::optional<std::string> DosPathOfTypedHostPath(std::string_view host_path);

}  // namespace dos
