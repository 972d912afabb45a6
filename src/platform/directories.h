#pragma once
// Drive and directory services: current disk, select disk, current directory,
// change, make and remove directory, disk free space. Results are DOS error
// numbers (0 = success) as DOS gives them; disk and device failures throw
// CriticalError (critical_error.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace dos {

/// 19h: the current drive, 0 = A.
int GetCurrentDisk();

/// 0Eh: makes `drive` (0 = A) current; an unmapped drive is ignored. Returns the
/// number of logical drives, as DOS does.
int SelectDisk(int drive);

/// 47h: the current directory of `drive` (0 = default, 1 = A) without the drive
/// and without the leading backslash, upper case; empty at the root.
/// Returns 0, or 15 for an unmapped drive.
int GetCurrentDirectory(int drive, std::string& path);

/// 3Bh: 0, or 3 (path not found) when the path does not name a directory.
/// Changes the current directory of the drive named in the path (or the current
/// drive); never changes the current drive.
int ChangeDirectory(std::string_view path);

/// 39h: 0; 3 when the parent does not exist; 5 when the name exists or cannot be
/// made. The host directory gets the DOS name in lower case (FILEWARD_CASE=upper
/// keeps upper case).
int MakeDirectory(std::string_view path);

/// 3Ah: 0; 3 path not found; 5 not empty or not allowed; 16 the current directory.
/// A symbolic link to a directory is removed as the link (its target is untouched).
int RemoveDirectory(std::string_view path);

/// 36h with true 64-bit figures. `valid` is false for an unmapped drive, and then
/// both figures are 0.
struct DiskFreeSpace {
  bool valid = false;
  uint64_t total_bytes = 0;
  uint64_t free_bytes = 0;
};

/// `drive`: 0 = default, 1 = A. Fixed figures from the drive's size=/free= options
/// win over the host's.
DiskFreeSpace GetDiskFreeSpace(int drive);

}  // namespace dos
