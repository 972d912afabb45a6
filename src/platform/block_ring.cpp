/*
 * Passes numbered blocks from a filling thread to a taking one through two atomic counts, with a
 * mutex and condition variables for sleeping. The filler calls WaitForSlot, writes the slot, then
 * calls Filled; the taker calls WaitForBlock, reads, then calls Taken. Cancel ends the waits on
 * both sides.
 */
#include "platform/block_ring.h"

#include <signal.h>

#include <system_error>

#include "platform/host_calls.h"

namespace dos {

BlockRing::BlockRing(unsigned block_size)
    : size_(block_size),
      data_(new (std::nothrow) uint8_t[static_cast<size_t>(kSlots) * block_size]) {}

BlockRing::~BlockRing() {
  // Cancel comes first, since a helper asleep in a wait would otherwise keep Join from returning.
  Cancel();
  Join();
}

bool BlockRing::Start(std::function<void()> work) {
  if (!ok() || helper_.joinable()) return false;
  filled_.store(0);
  taken_.store(0);
  cancelled_.store(false);
  return StartHelperThread(helper_, std::move(work));
}

bool StartHelperThread(std::thread& thread, std::function<void()> work) {
  if (thread.joinable()) return false;
  sigset_t all, old;
  sigfillset(&all);
  host::ThreadSignalMask(SIG_SETMASK, &all, &old);
  bool started = true;
  try {
    thread = std::thread(std::move(work));
  } catch (const std::system_error&) {
    started = false;
  }
  host::ThreadSignalMask(SIG_SETMASK, &old, nullptr);
  return started;
}

void BlockRing::Join() {
  if (helper_.joinable()) helper_.join();
}

void BlockRing::Wake(std::condition_variable& cv) {
  std::lock_guard lock(mutex_);
  cv.notify_one();
}

bool BlockRing::WaitForSlot(uint32_t next) {
  if (next - taken_.load() >= kSlots) {
    std::unique_lock lock(mutex_);
    filler_asleep_.store(true);
    while (next - taken_.load() >= kSlots && !cancelled_.load()) slots_.wait(lock);
    filler_asleep_.store(false);
  }
  return !cancelled_.load();
}

void BlockRing::Filled(uint32_t next, bool now) {
  filled_.store(next + 1);
  // With 10 blocks taken, filling block 41 gives 42 - 10 = 32 and wakes the taker. Fewer leave it
  // asleep, so a filler about to stop must pass `now`.
  if (taker_asleep_.load() && (now || next + 1 - taken_.load() >= kWakeAt)) Wake(blocks_);
}

uint32_t BlockRing::WaitForBlock(uint32_t next) {
  uint32_t filled = filled_.load();
  if (filled == next) {
    std::unique_lock lock(mutex_);
    taker_asleep_.store(true);
    while ((filled = filled_.load()) == next && !cancelled_.load()) blocks_.wait(lock);
    taker_asleep_.store(false);
  }
  return filled;
}

void BlockRing::Taken(uint32_t next) {
  taken_.store(next + 1);
  if (filler_asleep_.load() && kSlots - (filled_.load() - (next + 1)) >= kWakeAt) {
    Wake(slots_);
  }
}

void BlockRing::Cancel() {
  cancelled_.store(true);
  // Taking the lock waits out a side that has checked cancelled_ but is not yet asleep, so it
  // cannot miss the notify.
  std::lock_guard lock(mutex_);
  blocks_.notify_all();
  slots_.notify_all();
}

}  // namespace dos
