#include "platform/write_behind.h"

#include <pthread.h>
#include <signal.h>

#include <cstring>
#include <system_error>

#include "platform/file_layer.h"

namespace dos {

WriteBehind::WriteBehind(int handle, unsigned block_size)
    : handle_(handle), block_size_(block_size) {
  const int fd = HostFileForWriting(handle);
  if (fd < 0 || block_size == 0) return;
  data_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(kSlots) * block_size]);
  if (!data_) return;
  // The thread starts with every signal blocked, so the program's handlers
  // (which put the terminal back) always run on the program's own thread.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    writer_ = std::thread([this] { Run(); });
    fd_ = fd;
  } catch (const std::system_error&) {
    // No second thread: the blocks are written directly, as always.
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

WriteBehind::~WriteBehind() { Stop(); }

void WriteBehind::Run() {
  uint32_t done = 0;
  bool failed = false;
  for (;;) {
    const uint32_t ready = produced_.load();
    if (ready == done) {
      std::unique_lock lock(mutex_);
      writer_idle_.store(true);
      while (produced_.load() == done) work_.wait(lock);
      writer_idle_.store(false);
      continue;
    }
    for (; done != ready; ++done) {
      const uint32_t slot = done % kSlots;
      const uint32_t length = lengths_[slot];
      if (length == kEnd) return;
      // After a failure the blocks are taken and dropped, so the caller never
      // waits for room that would not come.
      if (!failed) {
        const int r =
            WriteToHost(fd_, data_.get() + static_cast<size_t>(slot) * block_size_, length);
        if (r != 0) {
          failure_.store(r);
          failed = true;
        }
      }
      consumed_.store(done + 1);
      if (caller_waiting_.load()) {
        std::lock_guard lock(mutex_);
        room_.notify_one();
      }
    }
  }
}

void WriteBehind::Push(const void* buf, uint32_t length) {
  const uint32_t next = produced_.load(std::memory_order_relaxed);
  if (next - consumed_.load() >= kSlots) {
    std::unique_lock lock(mutex_);
    caller_waiting_.store(true);
    while (next - consumed_.load() >= kSlots) room_.wait(lock);
    caller_waiting_.store(false);
  }
  const uint32_t slot = next % kSlots;
  lengths_[slot] = length;
  if (length != kEnd)
    std::memcpy(data_.get() + static_cast<size_t>(slot) * block_size_, buf, length);
  produced_.store(next + 1);
  // Both sides store their count, then look whether the other sleeps (all
  // sequentially consistent), so at least one of them sees the other.
  if (writer_idle_.load() && (length == kEnd || next + 1 - consumed_.load() >= kWakeAt)) {
    std::lock_guard lock(mutex_);
    work_.notify_one();
  }
}

void WriteBehind::Stop() {
  if (fd_ < 0) return;
  Push(nullptr, kEnd);
  writer_.join();
  fd_ = -1;
}

int WriteBehind::Write(const void* buf, unsigned count) {
  if (fd_ < 0 || count > block_size_) {
    // Directly, but never past a block queued before that failed.
    if (const int r = Finish(); r != 0) return r;
    return FileWrite(handle_, buf, count);
  }
  if (const int f = failure_.load(std::memory_order_acquire); f != 0) return WriteOutcome(f, count);
  if (count == 0) return 0;
  Push(buf, count);
  return static_cast<int>(count);
}

int WriteBehind::Finish() {
  Stop();
  const int f = failure_.load(std::memory_order_acquire);
  return f == 0 ? 0 : WriteOutcome(f, 0);
}

}  // namespace dos
