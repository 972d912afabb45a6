#pragma once
// A file replaced whole, as editors save: the new contents are written under a
// temporary name in the old file's directory and renamed over the old file
// only once they are complete and closed. Until then the old file stays as it
// was, and a write that fails, a full disk, a critical error or a signal
// removes the temporary and leaves the old file alone. Only a kill that no
// program can catch (SIGKILL, a power cut) can leave a temporary behind, and
// even then never a damaged file under the old name.
//
// Temporary names are ".fileward-" and six random letters or digits, made with
// O_EXCL, so a temporary never takes the name of a user's file nor writes
// through a link put in its way. A dot name is hidden in the DOS view (its
// alias is FILEWA~N, with the hidden bit); the program lists no directory while
// one of its temporaries exists, and one left behind by a kill shows as such a
// hidden entry, which D removes like any other file.
//
// The temporary is made, renamed and removed relative to a handle of the
// directory that was checked on the way down to the old file, never through a
// path resolved again from the root: a directory swapped for a link meanwhile
// cannot send the new contents anywhere else.
//
// The signal handlers of terminal_mode.h remove every temporary still open
// before the signal takes its course: the directory handles and names are kept
// in fixed static slots, registered and unregistered with every signal
// blocked, so a handler sees each one either whole or not at all.

#include <sys/stat.h>

#include <string>

namespace dos {

struct Replacement {
  int slot = -1;          // its place in the table the signal handlers clean up
  int dirfd = -1;         // the directory, open (the replacement's own handle)
  std::string temporary;  // host path of the new contents
  std::string target;     // host path of the file they replace
  std::string temp_name;  // their names in the directory
  std::string target_name;
};

/// Starts replacing the host entry `target` (a regular file, or a symbolic link
/// that is to be replaced by a file), the entry `target_name` of the directory
/// open as `dirfd` (which stays the caller's; the replacement keeps a handle of
/// its own). `old` is the regular file's status: the
/// new file gets its permission bits and its owner and group. With `old` null
/// the new file gets the permissions of a new file. Returns the descriptor of
/// the temporary, open for reading and writing, or -1 when no replacement can
/// be made here: the directory takes no new entry, the owner cannot be kept, or
/// the path is too long for the handlers' table; the caller then writes in
/// place. Throws CriticalError for the critical host errors, with nothing left
/// behind.
int BeginReplacement(int dirfd, const std::string& target, const std::string& target_name,
                     const struct stat* old, Replacement& r);

/// Renames the temporary, whose descriptor the caller has closed, over the
/// target. 0; or -1 with errno set when the rename failed: the temporary is
/// removed then and the old file is as it was.
int FinishReplacement(Replacement& r);

/// Removes the temporary (its descriptor closed or not); the old file stays as
/// it was.
void AbandonReplacement(Replacement& r);

/// Removes every temporary still registered. Async-signal-safe: for the signal
/// handlers, just before the program ends.
void RemoveTemporariesOnSignal();

}  // namespace dos
