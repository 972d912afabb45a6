#include "squeeze/file_streams.h"

#include "platform/file_layer.h"

namespace fw::sq {

int HandleSource::ReadBlock(uint8_t* buf, unsigned count) {
  if (stopped_) return -1;
  const int n = ahead_.Read(buf, count);
  if (n <= 0) return n;
  read_ += n;
  if (progress_ == nullptr || !progress_->Step(read_)) return n;
  // The codec takes a failed read as the end of its input and stops there.
  stopped_ = true;
  return -1;
}

bool HandleSource::Rewind() {
  ahead_.Stop();
  return dos::FileSeek(handle_, 0, dos::kSeekSet) == 0;
}

bool HandleSink::WriteBlock(const uint8_t* buf, unsigned count) {
  return behind_.Write(buf, count) == static_cast<int>(count);
}

}  // namespace fw::sq
