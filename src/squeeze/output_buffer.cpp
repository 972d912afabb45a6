/*
 * Hands the buffered bytes to the sink and lowers the fill count only after a write succeeds, so a
 * failed block stays held.
 */
#include "squeeze/output_buffer.h"

#include <algorithm>

namespace fw::sq {

bool OutputBuffer::WriteFull() {
  if (!sink_->WriteBlock(data_.data(), kBlockSize)) return false;
  count_ = 0;
  return true;
}

bool OutputBuffer::WriteBlockAndShift() {
  if (!sink_->WriteBlock(data_.data(), kBlockSize)) return false;
  count_ -= kBlockSize;
  // A word added at 9,998 bytes makes 10,002; the two past the block move to the front.
  std::memmove(data_.data(), data_.data() + kBlockSize, count_);
  return true;
}

bool OutputBuffer::PutRun(uint8_t byte, unsigned n) {
  // Past a block, the unsigned subtraction for `room` would wrap.
  if (count_ > kBlockSize) return false;  // a block write has failed
  while (n > 0) {
    if (count_ == kBlockSize && !WriteFull()) return false;
    unsigned room = std::min(n, kBlockSize - count_);
    std::memset(&data_[count_], byte, room);
    count_ += room;
    n -= room;
  }
  return true;
}

bool OutputBuffer::Flush() {
  if (count_ == 0) return true;
  if (!sink_->WriteBlock(data_.data(), count_)) return false;
  count_ = 0;
  return true;
}

}  // namespace fw::sq
