#pragma once
// Read-ahead for one open file read from start to end in blocks of one size:
// a second thread makes the next block reads while the caller works on the
// ones it has, so the host's work per read overlaps with the caller's instead
// of adding to it.
//
// The reads are the ones the caller's FileRead calls would make: one host read
// of the block size each, in order, the last one the first that gives fewer
// bytes (the end, a short block or a failure). Each answer, a failure too,
// reaches the caller as FileRead would have given it (-1 with the DOS error
// set, or CriticalError thrown), at the Read that asks for that block, on the
// caller's thread. The reading thread makes no call but the host read itself.
// Only a caller that stops before the end leaves blocks read that it never
// asked for (at most the ring's slots); they are dropped.
//
// A handle that is no host file, a read of another size, or a thread the host
// will not start, is read directly with FileRead.

#include <cstdint>

#include "platform/block_ring.h"

namespace dos {

class ReadAhead {
 public:
  /// Read-ahead for `handle`, which stays open and owned by the caller, in
  /// reads of `block_size` bytes (0: none, every read is direct). Nothing is
  /// read before the first Read.
  ReadAhead(int handle, unsigned block_size);
  ~ReadAhead() { Stop(); }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  /// FileRead's answer for the next `count` bytes of the file.
  int Read(void* buf, unsigned count);

  /// Stops reading ahead and drops what was read ahead; call it before moving
  /// the file's position. The next Read starts again from that position.
  void Stop();

 private:
  void Run();

  int handle_;
  int fd_ = -1;  // -1: every read goes directly to the file
  unsigned block_size_;
  bool running_ = false;  // a reader thread was started and not stopped
  bool ended_ = false;    // the reader's last block was taken: read directly
  uint32_t next_ = 0;     // the number of the next block to take
  BlockRing ring_;        // each slot's result is ReadFromHost's for its block
};

}  // namespace dos
