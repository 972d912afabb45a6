#pragma once
// Block streams over file-layer handles, for the squeeze and unsqueeze routines.
// Disk and device failures inside the file layer throw dos::CriticalError, which
// passes straight through the codec to the command loop.

#include "platform/write_behind.h"
#include "squeeze/block_stream.h"
#include "squeeze/squeezed_format.h"

namespace fw::sq {

class HandleSource : public BlockSource {
 public:
  explicit HandleSource(int handle) : handle_(handle) {}
  int ReadBlock(uint8_t* buf, unsigned count) override;
  bool Rewind() override;

 private:
  int handle_;
};

// Writes its blocks behind the codec (platform/write_behind.h): a failed block
// is reported at a later WriteBlock or by Finish. Finish before the handle is
// closed; leaving the scope otherwise (a critical error) writes what is queued.
class HandleSink : public BlockSink {
 public:
  explicit HandleSink(int handle) : behind_(handle, kBlockSize) {}
  bool WriteBlock(const uint8_t* buf, unsigned count) override;
  /// Waits for every block handed over; false when one failed (the DOS error is
  /// then set, or CriticalError thrown, as for a direct write).
  bool Finish() { return behind_.Finish() == 0; }

 private:
  dos::WriteBehind behind_;
};

}  // namespace fw::sq
