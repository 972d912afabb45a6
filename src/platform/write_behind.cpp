#include "platform/write_behind.h"

#include <sys/uio.h>

#include <cstring>

#include "platform/file_layer.h"
#include "platform/host_transfer.h"

namespace dos {

WriteBehind::WriteBehind(int handle, unsigned block_size)
    : handle_(handle), block_size_(block_size), ring_(block_size) {
  fd_ = HostFileForWriting(handle);
  if (fd_ < 0 || block_size == 0 || !ring_.ok() || !ring_.Start([this] { Run(); })) {
    fd_ = -1;  // no second thread: the blocks are written directly, as always
  }
}

WriteBehind::~WriteBehind() { Stop(); }

void WriteBehind::Run() {
  bool failed = false;
  struct iovec pieces[kGroup];
  for (uint32_t done = 0, ready = 0;;) {
    // A group is written once all its blocks are in, or the end came within it.
    const uint32_t group_end = (done / kGroup + 1) * kGroup;
    bool end = false;
    uint32_t last = done;  // the blocks done..last-1 are this group's
    for (;;) {
      for (; last != ready && last != group_end; ++last) {
        if (ring_.Result(last) == kEnd) {
          end = true;
          break;
        }
      }
      if (end || last == group_end) break;
      ready = ring_.WaitForBlock(ready);
    }
    // After a failure the blocks are taken and dropped, so the caller never
    // waits for room that would not come.
    if (!failed && last != done) {
      int n = 0;
      for (uint32_t b = done; b != last; ++b) {
        pieces[n].iov_base = ring_.Slot(b);
        pieces[n].iov_len = static_cast<size_t>(ring_.Result(b));
        ++n;
      }
      const int r = GatherToHost(fd_, pieces, n);
      if (r != 0) {
        failure_.store(r);
        failed = true;
      }
    }
    for (; done != last; ++done) ring_.Taken(done);
    if (end) return;
  }
}

void WriteBehind::Push(const void* buf, unsigned length, bool now) {
  ring_.WaitForSlot(next_);
  ring_.Result(next_) = length;
  if (length != kEnd) std::memcpy(ring_.Slot(next_), buf, length);
  ring_.Filled(next_++, now);
}

void WriteBehind::Stop() {
  if (fd_ < 0) return;
  Push(nullptr, kEnd, true);
  ring_.Join();
  fd_ = -1;
}

int WriteBehind::Write(const void* buf, unsigned count) {
  if (fd_ < 0 || count > block_size_) {
    // Directly, but never past a block queued before that failed.
    if (const int r = Finish(); r != 0) return r;
    return FileWrite(handle_, buf, count);
  }
  if (const int f = failure_.load(); f != 0) return WriteOutcome(f, count);
  if (count == 0) return 0;
  Push(buf, count, false);
  return static_cast<int>(count);
}

int WriteBehind::Finish() {
  Stop();
  const int f = failure_.load();
  return f == 0 ? 0 : WriteOutcome(f, 0);
}

}  // namespace dos
