/*
 * Collects bytes into blocks and passes them to the sink, with WriteBlock as the one place that
 * calls it. A failure there sets a flag that stops later writes until Attach clears it.
 */
#include "codec/output_buffer.h"

#include <algorithm>
#include <cstring>

namespace fw::sq {

bool OutputBuffer::WriteBlock(unsigned count) {
  if (failed_) return false;
  if (!sink_->WriteBlock(data_.data(), count)) {
    failed_ = true;
    return false;
  }
  return true;
}

bool OutputBuffer::WriteFull() {
  if (!WriteBlock(kBlockSize)) return false;
  count_ = 0;
  return true;
}

bool OutputBuffer::WriteBlockKeepRest() {
  if (count_ < kBlockSize || count_ > kBlockSize + kSpare) {
    failed_ = true;  // a caller's fault; stop it rather than store further
    return false;
  }
  if (!WriteBlock(kBlockSize)) return false;
  // A count of 10,005 leaves 5 bytes, moved to the front.
  count_ -= kBlockSize;
  std::memmove(data_.data(), data_.data() + kBlockSize, count_);
  return true;
}

// With 9,990 bytes held, a run of 25 stores 10, writes the block, then stores 15. A run that just
// fills the block leaves it unwritten.
bool OutputBuffer::PutRun(uint8_t byte, unsigned n) {
  while (n > 0) {
    if (count_ >= kBlockSize && !WriteFull()) return false;
    unsigned room = std::min(n, kBlockSize - count_);
    std::memset(&data_[count_], byte, room);
    count_ += room;
    n -= room;
  }
  return true;
}

bool OutputBuffer::Flush() {
  if (failed_) return false;
  if (count_ == 0) return true;
  if (!WriteBlock(count_)) return false;
  count_ = 0;
  return true;
}

}  // namespace fw::sq
