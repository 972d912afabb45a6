#pragma once
// The depth-first walk over a directory tree. The directory removal uses it to
// empty a directory (delete mode); H uses it to hunt a file through every
// directory of a drive (hunt mode).

#include "dialogue/run_settings.h"
#include "platform/tree_walk.h"

namespace fw {

using dos::WalkMode;

/// The hunt pattern that hunt mode matches names against (normalised, at most
/// 12 characters and a NUL).
extern char g_hunt_pattern[13];

/// Walks the directory `path` ("D:" for the root of D, "D:\WORK\OLD" below it)
/// and every directory below it, depth first.
/// Delete mode: deletes every file (a file the host refuses has its attributes
/// set to archive and is tried again, and keeps its attributes when that fails
/// too) and removes every emptied subdirectory; nothing is reported, failures
/// are passed over. Hunt mode: prints "\nSearching --> PATH" for each directory
/// (with FILEWARD_PROGRESS=on a pace line instead, see progress_line.h, where
/// ESC sets the stop flag and ends the walk before the next directory) and asks
/// about each name that matches g_hunt_pattern; an answer other than Y sets the
/// stop flag and ends the whole walk; with `names` kLong a name found whose
/// host name says more shows that host name after its path.
/// The walk goes only through directories it opened itself, relative to the
/// one above: symbolic links to directories are never followed, nor a
/// directory the walk is already inside (a bind mount of an ancestor), and a
/// directory replaced by another program while the walk runs (or while a
/// question waits) is passed over as one that cannot be read. Any depth.
void WalkTree(const char* path, WalkMode mode, NameDisplay names = NameDisplay::kDos);

}  // namespace fw
