#pragma once
// Block streams over file-layer handles, for the squeeze and unsqueeze routines.
// Disk and device failures inside the file layer throw dos::CriticalError, which
// passes straight through the codec to the command loop.

#include "squeeze/block_stream.h"

namespace fw::sq {

class HandleSource : public BlockSource {
 public:
  explicit HandleSource(int handle) : handle_(handle) {}
  int ReadBlock(uint8_t* buf, unsigned count) override;
  bool Rewind() override;

 private:
  int handle_;
};

class HandleSink : public BlockSink {
 public:
  explicit HandleSink(int handle) : handle_(handle) {}
  bool WriteBlock(const uint8_t* buf, unsigned count) override;

 private:
  int handle_;
};

}  // namespace fw::sq
