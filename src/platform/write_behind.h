#pragma once
// Write-behind for one open file: the caller hands over its blocks and goes on
// making the next ones while a second thread writes them. On this host most of
// the cost of writing a file in 10,000-byte blocks is the host's work per call,
// which then overlaps with the caller's own work instead of adding to it.
//
// The blocks are written in groups of kGroup (blocks 0 to 15, 16 to 31, ...),
// each group gathered into one host write, as soon as it is whole or the last
// block is handed over: a write of 10,000 bytes costs the host nearly as much as
// one of 160,000. The number of host writes therefore follows from the number
// of blocks alone. What the file receives is what FileWrite calls would have
// given it: the same bytes in the same order, and after a failure a prefix of
// the blocks, nothing of a group after the one that failed (a full disk takes
// what fits of that group, as it takes part of a block written alone). Only the
// moment the caller learns of a failure moves:
// a failed block is reported by the next Write, or by Finish, as FileWrite would
// have reported it (-1 with the DOS error set, or CriticalError thrown), on the
// caller's thread. A caller that stops at the first failure therefore stops as
// before, having made a few more blocks in memory that are never written.
//
// The writing thread makes no call but the host write itself: no DOS state, no
// console, no signal (every signal is blocked in it), so it can never be the one
// that reports an error. A handle that is no host file (NUL, CON, the printer),
// a block larger than a slot, or a thread the host will not start, is written
// directly with FileWrite.

#include <atomic>
#include <cstdint>

#include "platform/block_ring.h"

namespace dos {

class WriteBehind {
 public:
  /// Write-behind for `handle`, which stays open and owned by the caller, with
  /// room for blocks of up to `block_size` bytes.
  WriteBehind(int handle, unsigned block_size);
  /// Writes what is still queued and waits for it; a failure then is not
  /// reported (call Finish to learn of it).
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  /// Queues `count` bytes for writing: returns `count`, or fails as FileWrite
  /// fails when a block queued before this one failed (this block then is never
  /// written).
  int Write(const void* buf, unsigned count);

  /// Waits until every queued block is written: 0, or the failure of the block
  /// that failed as FileWrite would give it. Later Writes go directly to the file.
  int Finish();

 private:
  static constexpr unsigned kEnd = UINT32_MAX;  // a block length: the writer stops
  static constexpr uint32_t kGroup = 16;        // blocks per host write
  static_assert(BlockRing::kSlots % kGroup == 0 && kGroup <= BlockRing::kWakeAt);

  void Run();
  void Push(const void* buf, unsigned length, bool now);
  void Stop();

  int handle_;
  int fd_ = -1;  // -1: every write goes directly to the file
  unsigned block_size_;
  uint32_t next_ = 0;  // the number of the next block handed over
  // 0 until a block fails; then GatherToHost's result for it (below 0).
  std::atomic<int> failure_{0};
  BlockRing ring_;  // each block's length is its slot's result
};

}  // namespace dos
