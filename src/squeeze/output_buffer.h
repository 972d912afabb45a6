#pragma once
// The 10,000-byte output buffer shared by the squeezer and the unsqueezer. Its
// sink sees blocks of exactly 10,000 bytes and one final remainder. A full block
// is written only when another byte arrives, so a file of exactly 10,000 bytes is
// written by the final flush, as a partial one is.

#include <array>
#include <cstdint>
#include <cstring>

#include "squeeze/block_stream.h"
#include "squeeze/squeezed_format.h"

namespace fw::sq {

class OutputBuffer {
 public:
  /// Uses `sink` from now on and empties the buffer.
  void Attach(BlockSink* sink) {
    sink_ = sink;
    count_ = 0;
  }

  /// Adds one byte, first writing a full buffer. False when that write failed
  /// (the byte is then not added).
  bool Put(uint8_t byte) {
    // Past a full block only after a failed write: refuse, nothing more fits.
    if (count_ >= kBlockSize && (count_ > kBlockSize || !WriteFull())) return false;
    data_[count_++] = byte;
    return true;
  }

  /// Adds `n` copies of `byte`, writing full blocks on the way. False when a write
  /// failed (now or before).
  bool PutRun(uint8_t byte, unsigned n);

  /// Adds the 32-bit word as four bytes, low byte first. Used by the bit packer,
  /// which may fill the buffer up to three bytes past a block; the block is then
  /// written at once. False when that write failed, and for every word after it
  /// (the callers may go on packing to the end of their block).
  bool PutWord32(uint32_t word) {
    if (count_ >= kBlockSize) return false;
    uint8_t bytes[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                        static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
    std::memcpy(&data_[count_], bytes, 4);
    count_ += 4;
    if (count_ >= kBlockSize) return WriteBlockAndShift();
    return true;
  }

  /// Writes what the buffer holds, if anything. False when that write failed.
  bool Flush();

  unsigned count() const { return count_; }

  // Direct access for the decoder's loop, which keeps the fill count in a
  // register: bytes data()[0..count) are in use; WriteFull writes a full buffer
  // and empties it (false when the write failed).
  uint8_t* data() { return data_.data(); }
  void set_count(unsigned count) { count_ = count; }
  bool WriteFull();

 private:
  bool WriteBlockAndShift();

  BlockSink* sink_ = nullptr;
  unsigned count_ = 0;
  std::array<uint8_t, kBlockSize + 8> data_{};
};

}  // namespace fw::sq
