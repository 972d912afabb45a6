#include "squeeze/decoder.h"

#include <cstring>

namespace fw::sq {

namespace {

constexpr unsigned kLookupBits = 12;
constexpr uint64_t kLookupMask = (1u << kLookupBits) - 1;
constexpr uint32_t kLeafFlag = 0x20;

// One entry per pattern of the next 12 bits: bits 0..4 how many bits the entry
// stands for; with kLeafFlag, bits 8.. hold the symbol reached; without it, the
// node reached after all 12 steps, from which the walk goes on bit by bit.
uint32_t g_lookup[1u << kLookupBits];

// Depth-first over the paths from the root, at most 12 steps deep, so it ends
// whatever cycles the table holds.
void FillLookup(const NodeTable& t, int node, unsigned depth, uint32_t pattern) {
  for (uint32_t bit = 0; bit < 2; ++bit) {
    const int v = t.child[node][bit];
    const uint32_t p = pattern | (bit << depth);
    const unsigned d = depth + 1;
    if (v < 0) {
      const uint32_t entry = (static_cast<uint32_t>(-(v + 1)) << 8) | kLeafFlag | d;
      for (uint32_t x = p; x < (1u << kLookupBits); x += 1u << d) g_lookup[x] = entry;
    } else if (d == kLookupBits) {
      g_lookup[p] = (static_cast<uint32_t>(v) << 8) | d;
    } else {
      FillLookup(t, v, d, p);
    }
  }
}

class BitStream {
 public:
  explicit BitStream(InputBuffer& in) : in_(in) {}

  // Takes bytes from what the buffer already holds, never reading a new block.
  // Bits of `acc_` above `count_` are either 0 or the very bits of the bytes that
  // follow, so OR-ing those bytes in again later changes nothing.
  void Refill() {
    const unsigned pos = in_.pos(), len = in_.len();
    if (len - pos >= 8) {
      uint64_t word;
      std::memcpy(&word, in_.data() + pos, 8);
      acc_ |= word << count_;
      const unsigned take = (63 - count_) >> 3;
      in_.set_pos(pos + take);
      count_ += take * 8;
      return;
    }
    unsigned p = pos;
    while (count_ <= 56 && p < len) {
      acc_ |= static_cast<uint64_t>(in_.data()[p++]) << count_;
      count_ += 8;
    }
    in_.set_pos(p);
  }

  // A symbol 0..255, or -1 for the end symbol or the end of the input.
  int DecodeSymbol(const NodeTable& t) {
    if (count_ < kLookupBits) Refill();
    int node = 0;
    if (count_ >= kLookupBits) {
      const uint32_t e = g_lookup[acc_ & kLookupMask];
      const unsigned used = e & 31;
      acc_ >>= used;
      count_ -= used;
      if (e & kLeafFlag) {
        const int symbol = static_cast<int>(e >> 8);
        return symbol == kEndSymbol ? -1 : symbol;
      }
      node = static_cast<int>(e >> 8);
    }
    // Near the end of a block, and for codes longer than the table: bit by bit.
    for (;;) {
      if (count_ == 0) {
        Refill();
        if (count_ == 0) {
          if (!in_.Fill()) return -1;
          Refill();
        }
      }
      const unsigned bit = static_cast<unsigned>(acc_ & 1);
      acc_ >>= 1;
      --count_;
      const int v = t.child[node][bit];
      if (v >= 0) {
        node = v;
        continue;
      }
      const int symbol = -(v + 1);
      return symbol == kEndSymbol ? -1 : symbol;
    }
  }

 private:
  InputBuffer& in_;
  uint64_t acc_ = 0;
  unsigned count_ = 0;
};

}  // namespace

DecodeResult DecodeCodeStream(InputBuffer& in, const NodeTable& table, OutputBuffer& out) {
  FillLookup(table, 0, 0, 0);
  BitStream bits(in);
  DecodeResult result;
  uint32_t sum = 0;
  uint64_t bytes = 0;
  uint8_t last = 0;
  for (;;) {
    const int s = bits.DecodeSymbol(table);
    if (s < 0) break;
    if (s != kRunMarker) {
      last = static_cast<uint8_t>(s);
      if (!out.Put(last)) {
        result.write_failed = true;
        break;
      }
      sum += last;
      ++bytes;
      continue;
    }
    const int c = bits.DecodeSymbol(table);
    if (c == 0) {
      if (!out.Put(kRunMarker)) {
        result.write_failed = true;
        break;
      }
      sum += kRunMarker;
      ++bytes;
      continue;
    }
    // c < 0: the code stream ended where a count was expected; one more copy.
    const unsigned copies = c >= 2 ? static_cast<unsigned>(c - 1) : 1;
    if (!out.PutRun(last, copies)) {
      result.write_failed = true;
      break;
    }
    sum += static_cast<uint32_t>(last) * copies;
    bytes += copies;
    if (c < 0) break;
  }
  result.checksum = static_cast<uint16_t>(sum);
  result.bytes = bytes;
  return result;
}

}  // namespace fw::sq
