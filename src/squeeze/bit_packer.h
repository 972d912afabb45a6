#pragma once
// The squeezer's bit packer: codes are concatenated in symbol order, each code's
// bits in path order (the step leaving the root first), filling each byte from
// bit 0 upward. After the end symbol the last byte is padded with 0 bits; an end
// symbol without bits (the empty file) adds nothing. See docs/squeezed-format.md,
// "Code stream".

#include <cstdint>

#include "squeeze/output_buffer.h"

namespace fw::sq {

class BitPacker {
 public:
  explicit BitPacker(OutputBuffer& out) : out_(out) {}

  /// Appends a code of `length` bits (0..16). False when a block write failed.
  bool Put(uint32_t code, unsigned length) {
    acc_ |= static_cast<uint64_t>(code) << bits_;
    bits_ += length;
    if (bits_ >= 32) {
      // The word is let go even when its write failed, so that the packer stays
      // within its 64 bits while the caller finishes its block.
      const bool ok = out_.PutWord32(static_cast<uint32_t>(acc_));
      acc_ >>= 32;
      bits_ -= 32;
      return ok;
    }
    return true;
  }

  /// Appends the codes of `n` byte symbols; `table[s]` holds the code of s in
  /// bits 0..15 and its length in bits 16..23. ORs every entry used into `seen`.
  /// False when a block write failed.
  bool PutBytes(const uint8_t* p, size_t n, const uint32_t* table, uint32_t& seen) {
    // Locals, so the output's byte stores cannot make the compiler reload them.
    uint64_t acc = acc_;
    unsigned bits = bits_;
    uint32_t used = 0;
    bool ok = true;
    for (size_t i = 0; i < n; ++i) {
      const uint32_t e = table[p[i]];
      used |= e;
      acc |= static_cast<uint64_t>(e & 0xFFFF) << bits;
      bits += (e >> 16) & 0xFF;
      if (bits >= 32) {
        ok = out_.PutWord32(static_cast<uint32_t>(acc));
        acc >>= 32;
        bits -= 32;
        if (!ok) break;
      }
    }
    acc_ = acc;
    bits_ = bits;
    seen |= used;
    return ok;
  }

  /// Writes the remaining bits as whole bytes, the last one padded with zeros.
  bool Finish() {
    while (bits_ > 0) {
      if (!out_.Put(static_cast<uint8_t>(acc_))) return false;
      acc_ >>= 8;
      bits_ = bits_ > 8 ? bits_ - 8 : 0;
    }
    return true;
  }

 private:
  OutputBuffer& out_;
  uint64_t acc_ = 0;
  unsigned bits_ = 0;
};

}  // namespace fw::sq
