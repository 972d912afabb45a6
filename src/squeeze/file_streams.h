#pragma once
// Block streams over file-layer handles, for the squeeze and unsqueeze routines.
// Disk and device failures inside the file layer throw dos::CriticalError, which
// passes straight through the codec to the command loop.

#include "codec/block_stream.h"
#include "codec/squeezed_format.h"
#include "dialogue/progress_line.h"
#include "platform/read_ahead.h"
#include "platform/write_behind.h"

namespace fw::sq {

// With `read_ahead` its blocks are read ahead of the codec
// (platform/read_ahead.h), in host reads of several blocks; the codec sees the
// same blocks and the same answers as from direct reads. Finish before the
// handle is closed.
class HandleSource : public BlockSource {
 public:
  HandleSource(int handle, bool read_ahead)
      : handle_(handle), ahead_(handle, read_ahead ? kBlockSize : 0) {}
  int ReadBlock(uint8_t* buf, unsigned count) override;
  bool Rewind() override;
  /// Stops reading ahead; before the handle is closed.
  void Finish() { ahead_.Stop(); }
  /// From now on every block read is a step of `progress` (the bytes read so
  /// far, over every pass, those before this call included); ESC pressed
  /// there makes that read fail, and every read after it, and stopped() true.
  void ShowProgress(ProgressLine* progress) { progress_ = progress; }
  /// True once a read failed because ESC stopped the transfer.
  bool stopped() const { return stopped_; }

 private:
  int handle_;
  ProgressLine* progress_ = nullptr;
  int64_t read_ = 0;
  bool stopped_ = false;
  dos::ReadAhead ahead_;  // of block size 0 when not reading ahead: reads directly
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
