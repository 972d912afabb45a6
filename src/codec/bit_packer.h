#pragma once
// The squeezer's bit packer: codes are concatenated in symbol order, each code's
// bits in path order (the step leaving the root first), filling each byte from
// bit 0 upward. After the end symbol the last byte is padded with 0 bits; an end
// symbol without bits (the empty file) adds nothing. See docs/squeezed-format.md,
// "Code stream".
//
// Whole bytes go straight into the output buffer; fewer than 8 bits wait in the
// packer. Codes are gathered in a 64-bit word and stored 8 bytes at a time into
// the buffer's spare bytes, with one check per store against the end of the
// block: the store position is always inside the block, so no store reaches past
// the spare bytes, whatever the sink answers.

#include <bit>
#include <cstdint>
#include <cstring>

#include "codec/output_buffer.h"

namespace fw::sq {

class BitPacker {
 public:
  explicit BitPacker(OutputBuffer& out) : out_(out) {}

  /// Appends a code of `length` bits (0..16). False when a block write failed,
  /// now or before: the packer then takes nothing more.
  bool Put(uint32_t code, unsigned length) {
    if (out_.failed() || !Room()) return false;
    uint8_t* const buf = out_.data();
    unsigned pos = out_.count();
    acc_ |= static_cast<uint64_t>(code) << bits_;
    bits_ += length;
    if (!Store(buf, pos, acc_, bits_)) return false;
    out_.set_count(pos);
    return true;
  }

  /// Pair tables for PutBytes: entry b0 | b1 << 8 holds the codes of b0 then b1
  /// joined in bits 0..25 and their length in bits 26..31, or 0 when either has
  /// no code or the two take more than kMaxPairBits.
  static constexpr unsigned kMaxPairBits = 26;
  static constexpr uint32_t kPairCodeMask = (1u << kMaxPairBits) - 1;

  /// Appends the codes of `n` byte symbols; `table[s]` holds the code of s in
  /// bits 0..15 and its length in bits 16..20, and `pairs` the pair table made
  /// from it. ORs every entry of `table` used into `seen` (a byte whose pair entry
  /// is used instead has a code). False when a block write failed, now or before.
  bool PutBytes(const uint8_t* p, size_t n, const uint32_t* table, const uint32_t* pairs,
                uint32_t& seen) {
    if (out_.failed() || !Room()) return false;
    // Locals, so the stores into the buffer cannot make the compiler reload them.
    uint8_t* const buf = out_.data();
    unsigned pos = out_.count();
    uint64_t acc = acc_;
    unsigned bits = bits_;
    uint32_t used = 0;
    bool ok = true;
    size_t i = 0;
    // Four bytes, two pair entries, per store: at most 52 bits on top of at most
    // 7 waiting. Only one shift and one add per four bytes wait on the store
    // before.
    for (; i + 4 <= n; i += 4) {
      uint32_t four;  // the pair indexes are the bytes in file order, low first
      std::memcpy(&four, p + i, 4);
      if constexpr (std::endian::native == std::endian::big) four = __builtin_bswap32(four);
      const uint32_t e0 = pairs[four & 0xFFFF];
      const uint32_t e1 = pairs[four >> 16];
      const unsigned l0 = e0 >> kMaxPairBits, l1 = e1 >> kMaxPairBits;
      if (l0 != 0 && l1 != 0) [[likely]] {
        const uint64_t group = static_cast<uint64_t>(e0 & kPairCodeMask) |
                               (static_cast<uint64_t>(e1 & kPairCodeMask) << l0);
        acc |= group << bits;
        bits += l0 + l1;
        if (!Store(buf, pos, acc, bits)) {
          ok = false;
          break;
        }
        continue;
      }
      // Long codes, or a byte without one: two and two, each pair of codes at
      // most 32 bits.
      for (size_t j = i; ok && j < i + 4; j += 2) {
        const uint32_t s0 = table[p[j]], s1 = table[p[j + 1]];
        used |= s0 | s1;
        const unsigned k0 = (s0 >> 16) & 31;
        acc |= (static_cast<uint64_t>(s0 & 0xFFFF) | (static_cast<uint64_t>(s1 & 0xFFFF) << k0))
               << bits;
        bits += k0 + ((s1 >> 16) & 31);
        ok = Store(buf, pos, acc, bits);
      }
      if (!ok) break;
    }
    for (; ok && i < n; ++i) {
      const uint32_t e = table[p[i]];
      used |= e;
      acc |= static_cast<uint64_t>(e & 0xFFFF) << bits;
      bits += (e >> 16) & 31;
      ok = Store(buf, pos, acc, bits);
    }
    acc_ = acc;
    bits_ = bits;
    seen |= used;
    if (!ok) return false;
    out_.set_count(pos);
    return true;
  }

  /// Writes the waiting bits as one byte padded with zeros. False when a block
  /// write failed, now or before.
  bool Finish() {
    if (out_.failed() || !Room()) return false;
    if (bits_ > 0) {
      uint8_t* const buf = out_.data();
      unsigned pos = out_.count();
      unsigned bits = 8;  // the padding
      if (!Store(buf, pos, acc_, bits)) return false;
      out_.set_count(pos);
      bits_ = 0;
    }
    return true;
  }

 private:
  // The buffer must hold less than a block when a call starts. It does unless a
  // write failed, or bytes put in whole filled it to exactly a block, which is
  // then written.
  bool Room() {
    if (out_.count() < kBlockSize) return true;
    return out_.count() == kBlockSize && out_.WriteFull();
  }

  // Stores the whole bytes of `acc` at `pos`, keeps the rest (under 8 bits), and
  // writes the block once it is full. The caller hands the buffer `pos` (as its
  // count) when done. REQUIRES pos < kBlockSize, bits < 64; on return with true
  // pos < kBlockSize again.
  inline __attribute__((always_inline)) bool Store(uint8_t* buf, unsigned& pos, uint64_t& acc,
                                                   unsigned& bits) {
    std::memcpy(buf + pos, &acc, 8);   // within the spare bytes: pos < kBlockSize
    const unsigned whole = bits >> 3;  // at most 7: bits < 64
    pos += whole;
    acc >>= 8 * whole;
    bits &= 7;
    if (pos < kBlockSize) return true;
    out_.set_count(pos);
    if (!out_.WriteBlockKeepRest()) return false;
    pos = out_.count();
    return true;
  }

  OutputBuffer& out_;
  uint64_t acc_ = 0;
  unsigned bits_ = 0;  // under 8 between calls
};

}  // namespace fw::sq
