#pragma once
// The views of the run, one for each host directory looked at, kept by path.
// Views live for the run, except those only a tree walk has read: when the walk
// leaves a directory its view is forgotten but for the names the walk showed.

#include <sys/stat.h>

#include <string>

#include "platform/dir_view.h"

namespace dos {

/// The view of the host directory `host_dir`, refreshed. nullptr with `dos_err`
/// set when the directory cannot be listed. `pin` false: a tree walk's read,
/// which does not keep the view alive by itself.
DirView* ViewOf(const std::string& host_dir, int& dos_err, bool pin = true);
/// ViewOf with the directory's status just looked at (the drive's root, whose
/// readiness check stats it anyway), so it is not looked at twice.
DirView* ViewOfWithStatus(const std::string& host_dir, const struct stat& st, int& dos_err);

/// How ViewAt looks at a directory.
enum class LookAt {
  kChange,  // to change an entry: a view read just after a change is not read
            // again for that alone (the host itself refuses a name that is
            // taken, and an entry gone since is simply not found)
  kWalk,    // a tree walk's look through its own handle: the view becomes
            // what that directory holds now, also one replaced since
};

/// ViewOf for the directory open as `dirfd` (whose path is `host_dir`): the
/// view is listed from that handle. nullptr with `dos_err` 3 when the view was
/// listed from another directory than the one open (it was replaced since it
/// was looked at), unless the look is a walk's or a fresh look is running.
DirView* ViewAt(const std::string& host_dir, int dirfd, int& dos_err, LookAt look);
/// ViewAt with the status of `dirfd` just looked at.
DirView* ViewAtWithStatus(const std::string& host_dir, int dirfd, const struct stat& st,
                          int& dos_err, LookAt look);

/// The layer removed or renamed the directory `host_dir`: the views of it and
/// of every directory below it take what stands at their paths next as new.
void ForgetIdentitiesUnder(const std::string& host_dir);

/// Forgets the view of a directory a tree walk has left, unless it is pinned:
/// what remains is the kept names, or nothing. `view` must not be in use.
void ForgetView(DirView* view);

}  // namespace dos
