#pragma once
// The 10,000-byte input buffer shared by the squeezer and the unsqueezer. It reads
// its source in blocks of up to 10,000 bytes; a block shorter than that (a short
// read, an empty read, or a failed one) marks the end of the input, and from then
// on every read reports the end again without asking the source.

#include <array>
#include <cstdint>

#include "codec/block_stream.h"
#include "codec/squeezed_format.h"

namespace fw::sq {

class InputBuffer {
 public:
  /// Uses `source` from now on and empties the buffer.
  void Attach(BlockSource* source);

  /// Sets the read position to the end of a full buffer, so the next read fetches
  /// a new block. The end-of-input mark is cleared.
  void Empty();

  /// The next byte 0..255, or -1 at the end of the input.
  int NextByte() {
    if (pos_ < len_) return data_[pos_++];
    if (!Fill()) return -1;
    return data_[pos_++];
  }

  /// Makes at least one byte available: when the buffer is used up and the last
  /// block was full, reads the next block. False at the end of the input.
  bool Fill();

  /// True once a block read of the source failed (it then counts as the end).
  bool read_failed() const { return read_failed_; }

  /// Reads from `source` from now on, keeping the buffer as it is; returns the
  /// source read until now. For a reader that takes the blocks of the source
  /// ahead of this buffer and hands them on to it (the threaded decoder).
  BlockSource* ReplaceSource(BlockSource* source) {
    BlockSource* old = source_;
    source_ = source;
    return old;
  }

  // Direct access for the fast loops: bytes data()[pos()..len()) are unread.
  const uint8_t* data() const { return data_.data(); }
  unsigned pos() const { return pos_; }
  unsigned len() const { return len_; }
  void set_pos(unsigned pos) { pos_ = pos; }

 private:
  BlockSource* source_ = nullptr;
  unsigned pos_ = kBlockSize;
  unsigned len_ = kBlockSize;
  bool at_end_ = false;
  bool read_failed_ = false;
  // Eight spare bytes so the decoder may load a whole 64-bit word near the end.
  std::array<uint8_t, kBlockSize + 8> data_{};
};

}  // namespace fw::sq
