#pragma once
// The depth-first walk over a directory tree. The directory removal uses it to
// empty a directory (delete mode); H uses it to hunt a file through every
// directory of a drive (hunt mode).

namespace fw {

/// The hunt pattern that hunt mode matches names against (normalised, at most
/// 12 characters and a NUL).
extern char g_hunt_pattern[13];

/// Walks the directory `path` ("D:" for the root of D, "D:\WORK\OLD" below it)
/// and every directory below it, depth first. Exactly one mode is set.
/// Delete mode: deletes every file (attributes set to archive first) and
/// removes every emptied subdirectory; nothing is reported, failures are passed
/// over. Hunt mode: prints "\nSearching --> PATH" for each directory and asks
/// about each name that matches g_hunt_pattern; an answer other than Y sets the
/// stop flag and ends the whole walk. Symbolic links to directories are never
/// followed, nor a directory the walk is already inside (a bind mount of an
/// ancestor).
void WalkTree(const char* path, bool delete_mode, bool hunt_mode);

}  // namespace fw
