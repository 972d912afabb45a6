#pragma once
// The 10,000-byte output buffer shared by the squeezer and the unsqueezer. Its
// sink sees blocks of exactly 10,000 bytes and one final remainder. A full block
// is written only when another byte arrives, so a file of exactly 10,000 bytes is
// written by the final flush, as a partial one is.
//
// The first failed block write is final: from then on every call returns false
// at once and neither stores a byte nor asks the sink again, so a full disk that
// keeps refusing cannot make a caller run on past the buffer.

#include <array>
#include <cstdint>

#include "codec/block_stream.h"
#include "codec/squeezed_format.h"

namespace fw::sq {

class OutputBuffer {
 public:
  /// Uses `sink` from now on and empties the buffer.
  void Attach(BlockSink* sink) {
    sink_ = sink;
    count_ = 0;
    failed_ = false;
  }

  /// Adds one byte, first writing a full buffer. False when that write failed or
  /// an earlier one had (the byte is then not added).
  bool Put(uint8_t byte) {
    if (count_ >= kBlockSize && !WriteFull()) return false;
    data_[count_++] = byte;
    return true;
  }

  /// Adds `n` copies of `byte`, writing full blocks on the way. False when a write
  /// failed.
  bool PutRun(uint8_t byte, unsigned n);

  /// Writes what the buffer holds, if anything. False when that write failed or
  /// an earlier one had.
  bool Flush();

  unsigned count() const { return count_; }

  /// True once a block write failed.
  bool failed() const { return failed_; }

  // Direct access for the bit packer's and the decoder's loops, which keep the
  // fill count in a register: bytes data()[0..count) are in use, and kSpare
  // bytes past a block may be stored into (a whole word at a time). WriteFull
  // writes a full buffer and empties it; WriteBlockKeepRest, for a buffer filled
  // past a block (count() >= kBlockSize), writes the block and moves the bytes
  // past it to the front. Both return false when the write failed or an earlier
  // one had, and then leave the buffer as it was.
  static constexpr unsigned kSpare = 16;
  uint8_t* data() { return data_.data(); }
  void set_count(unsigned count) { count_ = count; }
  bool WriteFull();
  bool WriteBlockKeepRest();

 private:
  bool WriteBlock(unsigned count);  // the first `count` bytes; marks a failure

  BlockSink* sink_ = nullptr;
  unsigned count_ = 0;
  bool failed_ = false;
  std::array<uint8_t, kBlockSize + kSpare> data_{};
};

}  // namespace fw::sq
