#pragma once
// The ring of blocks between the program's thread and one helper thread, for
// write-behind and read-ahead: one side fills slots in order, the other takes
// them in the same order. Either side sleeps only when it has nothing to do (no
// block to take, no slot to fill), and the other side wakes it only once
// several blocks or slots are waiting, or at once when asked: waking a sleeping
// thread costs the waker several microseconds on this host, more than handing
// over a block.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace dos {

/// Starts `work` on `thread` with every signal blocked in it, so the program's
/// handlers (which put the terminal back) run on the program's own thread.
/// False when the host will not start a thread.
bool StartHelperThread(std::thread& thread, std::function<void()> work);

class BlockRing {
 public:
  static constexpr uint32_t kSlots = 64;
  static constexpr uint32_t kWakeAt = kSlots / 2;

  /// Slots of `block_size` bytes; ok() is false when there is no memory for
  /// them.
  explicit BlockRing(unsigned block_size);
  ~BlockRing();
  BlockRing(const BlockRing&) = delete;
  BlockRing& operator=(const BlockRing&) = delete;
  bool ok() const { return data_ != nullptr; }

  /// Starts `work` on the helper thread, with every signal blocked in it so the
  /// program's handlers (which put the terminal back) run on the program's own
  /// thread. False when the host will not start a thread.
  bool Start(std::function<void()> work);
  /// Waits for the helper thread to return; nothing when none runs.
  void Join();

  uint8_t* Slot(uint32_t block) {
    return data_.get() + static_cast<size_t>(block % kSlots) * size_;
  }
  int64_t& Result(uint32_t block) { return results_[block % kSlots]; }

  // Blocks are numbered from 0; block i lives in slot i % kSlots.
  /// The filling side: waits until block `next` has a free slot (or Cancel).
  /// False when cancelled.
  bool WaitForSlot(uint32_t next);
  /// The filling side: block `next` is ready; wakes the taker at once with `now`.
  void Filled(uint32_t next, bool now);
  /// The taking side: waits until block `next` is filled (or Cancel); the number
  /// of blocks filled then. Returns `next` when cancelled.
  uint32_t WaitForBlock(uint32_t next);
  /// The taking side: done with block `next`.
  void Taken(uint32_t next);
  /// Makes every wait return; the sides then stop.
  void Cancel();

 private:
  void Wake(std::condition_variable& cv);

  unsigned size_;
  std::unique_ptr<uint8_t[]> data_;
  int64_t results_[kSlots] = {};
  // Blocks filled and blocks taken so far.
  std::atomic<uint32_t> filled_{0};
  std::atomic<uint32_t> taken_{0};
  std::atomic<bool> cancelled_{false};
  // Set under mutex_ by a side just before it sleeps. Each side stores its
  // count and then looks at the other's flag, the other sets its flag and then
  // looks at the count (all sequentially consistent), so one of them always
  // sees the other and no wake is lost.
  std::atomic<bool> taker_asleep_{false};
  std::atomic<bool> filler_asleep_{false};
  std::mutex mutex_;
  std::condition_variable blocks_;  // the taker sleeps here
  std::condition_variable slots_;   // the filler sleeps here
  std::thread helper_;
};

}  // namespace dos
