#include "codec/input_buffer.h"

namespace fw::sq {

void InputBuffer::Attach(BlockSource* source) {
  source_ = source;
  read_failed_ = false;
  Empty();
}

void InputBuffer::Empty() {
  pos_ = kBlockSize;
  len_ = kBlockSize;
  at_end_ = false;
}

bool InputBuffer::Fill() {
  if (pos_ < len_) return true;
  // Only a full block promises more; a short one was the last.
  if (at_end_ || len_ < kBlockSize || source_ == nullptr) {
    at_end_ = true;
    return false;
  }
  int got = source_->ReadBlock(data_.data(), kBlockSize);
  if (got < 0) {
    read_failed_ = true;
    got = 0;
  }
  pos_ = 0;
  len_ = static_cast<unsigned>(got);
  if (len_ == 0) {
    at_end_ = true;
    return false;
  }
  return true;
}

}  // namespace fw::sq
