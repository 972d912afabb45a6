#pragma once
// Kernel pseudo file systems (proc, sysfs, devtmpfs, cgroup, ...): windows into
// the kernel, not files anyone keeps, so a tree walk over a drive mapped to "/"
// does not go into them.

#include <sys/types.h>

namespace dos {

/// Whether the file system with device number `dev` is a pseudo file system, by
/// the kernel's table of mounts. The answers are kept; a device not seen before
/// reads the table again, so a file system mounted later is still recognised.
/// False without the table (no /proc).
bool IsPseudoFs(dev_t dev);

}  // namespace dos
