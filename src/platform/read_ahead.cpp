#include "platform/read_ahead.h"

#include <cstring>

#include "platform/file_layer.h"

namespace dos {

ReadAhead::ReadAhead(int handle, unsigned block_size)
    : handle_(handle), block_size_(block_size), ring_(block_size) {
  fd_ = block_size == 0 || !ring_.ok() ? -1 : HostFileForReading(handle);
}

void ReadAhead::Run() {
  for (uint32_t next = 0; ring_.WaitForSlot(next); ++next) {
    const int64_t r = ReadFromHost(fd_, ring_.Slot(next), block_size_);
    ring_.Result(next) = r;
    // A short block, the end or a failure is the last read: the caller's own
    // reads would stop there too.
    const bool last = r != static_cast<int64_t>(block_size_);
    ring_.Filled(next, last);
    if (last) return;
  }
}

void ReadAhead::Stop() {
  if (!running_) return;
  ring_.Cancel();
  ring_.Join();
  running_ = false;
  ended_ = false;
}

int ReadAhead::Read(void* buf, unsigned count) {
  if (fd_ < 0 || ended_ || count != block_size_) {
    if (count != block_size_) Stop();
    return FileRead(handle_, buf, count);
  }
  if (!running_) {
    next_ = 0;
    if (!ring_.Start([this] { Run(); })) {
      fd_ = -1;
      return FileRead(handle_, buf, count);
    }
    running_ = true;
  }
  ring_.WaitForBlock(next_);
  const int64_t r = ring_.Result(next_);
  if (r > 0) std::memcpy(buf, ring_.Slot(next_), static_cast<size_t>(r));
  ring_.Taken(next_++);
  if (r != static_cast<int64_t>(block_size_)) {
    // The reader's last block: it has returned; later reads go directly.
    ring_.Join();
    ended_ = true;
  }
  // An end before the file's size is a failed read, as FileRead has it.
  if (r == 0) return ReadEnd(handle_);
  return ReadOutcome(r);
}

}  // namespace dos
