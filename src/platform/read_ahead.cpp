#include "platform/read_ahead.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/block_ring.h"
#include "platform/file_layer.h"
#include "platform/host_transfer.h"

namespace dos {

ReadAhead::ReadAhead(int handle, unsigned block_size)
    : handle_(handle),
      block_size_(block_size),
      group_size_(static_cast<size_t>(block_size) * kGroup),
      data_(block_size == 0 ? nullptr : new (std::nothrow) uint8_t[kBuffers * group_size_]) {
  fd_ = data_ == nullptr ? -1 : HostFileForReading(handle);
}

void ReadAhead::Run() {
  for (uint32_t group = 0;; ++group) {
    {
      std::unique_lock lock(mutex_);
      // What was asked for is read even when stopping, so the reads made do not
      // hang on the moment Stop came.
      changed_.wait(lock, [&] { return asked_ > group || stopping_; });
      if (asked_ <= group) return;
    }
    const int64_t r = ReadFromHost(fd_, Group(group), static_cast<unsigned>(group_size_));
    {
      std::lock_guard lock(mutex_);
      results_[group % kBuffers] = r;
      read_ = group + 1;
    }
    changed_.notify_all();
    // Fewer bytes than asked, the end or a failure: the last read.
    if (r != static_cast<int64_t>(group_size_)) return;
  }
}

void ReadAhead::Stop() {
  if (running_) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    reader_.join();
    running_ = false;
  }
  ended_ = false;
  next_ = 0;
  asked_ = read_ = 0;
  stopping_ = false;
}

int ReadAhead::Read(void* buf, unsigned count) {
  if (fd_ < 0 || ended_ || count != block_size_) {
    if (count != block_size_) Stop();
    return FileRead(handle_, buf, count);
  }
  if (!running_) {
    next_ = 0;
    if (!StartHelperThread(reader_, [this] { Run(); })) {
      fd_ = -1;
      return FileRead(handle_, buf, count);
    }
    running_ = true;
  }
  const uint32_t group = next_ / kGroup;
  const size_t at = static_cast<size_t>(next_ % kGroup) * block_size_;
  int64_t r;
  {
    std::unique_lock lock(mutex_);
    if (at == 0 && asked_ < group + 2) {
      asked_ = group + 2;
      changed_.notify_all();
    }
    changed_.wait(lock, [&] { return read_ > group; });
    r = results_[group % kBuffers];
  }
  ++next_;
  if (r < 0) {
    // The group's read failed: its first block is where a direct read would
    // have failed. The reader has returned; later reads go directly.
    reader_.join();
    running_ = false;
    ended_ = true;
    return ReadOutcome(r);
  }
  const size_t got = std::min(static_cast<size_t>(block_size_),
                              static_cast<size_t>(r) > at ? static_cast<size_t>(r) - at : 0);
  if (got > 0) std::memcpy(buf, Group(group) + at, got);
  if (got != block_size_) {
    // The last block: the reader has returned; later reads go directly.
    reader_.join();
    running_ = false;
    ended_ = true;
  }
  // An end before the file's size is a failed read, as FileRead has it.
  if (got == 0) return ReadEnd(handle_);
  return static_cast<int>(got);
}

}  // namespace dos
