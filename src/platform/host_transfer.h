#pragma once
// The host halves of FileRead and FileWrite, for a read or write made on
// another thread (read_ahead.h, write_behind.h). They touch nothing but the host
// and errno, so any thread may call them; the file layer's ReadOutcome and
// WriteOutcome, on the program's own thread, turn their results into FileRead's
// and FileWrite's answers. One convention for all of them: a result that is not
// negative is a success, and a failure is minus the host's error number.

#include <sys/uio.h>

#include <cstdint>

namespace dos {

/// Network file systems send writes ahead and report a failure at a later
/// call: a disk with less than this free when a write fails with an I/O error
/// has run full meanwhile.
constexpr uint64_t kNearlyFull = 64 * 1024;

/// Reads up to `count` bytes from a host descriptor: the bytes read (0 at the
/// end), or minus the host's error number.
int64_t ReadFromHost(int fd, void* buf, unsigned count);

/// Writes all `count` bytes to a host descriptor: 0 when every byte went out,
/// or minus the host's error number. A host that takes no more bytes without
/// saying why, and a server that makes a full disk an I/O error, give
/// -ENOSPC: a full disk, a short write.
int WriteToHost(int fd, const void* buf, unsigned count);

/// WriteToHost of several pieces in turn, gathered into as few host writes as
/// the host takes (one, unless it takes fewer bytes than asked): the file then
/// holds the pieces in order, and after a failure a prefix of them.
/// `pieces` may be changed. At most kMaxGather pieces. Results as WriteToHost.
constexpr int kMaxGather = 64;
int GatherToHost(int fd, struct iovec* pieces, int count);

}  // namespace dos
