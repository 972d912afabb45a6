#include "squeeze/file_streams.h"

#include "platform/file_layer.h"

namespace fw::sq {

int HandleSource::ReadBlock(uint8_t* buf, unsigned count) { return ahead_.Read(buf, count); }

bool HandleSource::Rewind() {
  ahead_.Stop();
  return dos::FileSeek(handle_, 0, dos::kSeekSet) == 0;
}

bool HandleSink::WriteBlock(const uint8_t* buf, unsigned count) {
  return behind_.Write(buf, count) == static_cast<int>(count);
}

}  // namespace fw::sq
