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

// The bit reader's state. The decoder's loop keeps it in registers and only
// hands it over (by copy) to the rare slow path.
struct Bits {
  uint64_t acc = 0;  // bits above `count` are 0 or the bits of the bytes that follow
  unsigned count = 0;
  unsigned pos = 0;  // read position in the input buffer
  unsigned len = 0;  // bytes in the input buffer
};

// Takes bytes from what the buffer already holds, never reading a new block.
inline __attribute__((always_inline)) void Refill(Bits& b, const uint8_t* data) {
  if (b.len - b.pos >= 8) {
    uint64_t word;
    std::memcpy(&word, data + b.pos, 8);
    b.acc |= word << b.count;
    const unsigned take = (63 - b.count) >> 3;
    b.pos += take;
    b.count += take * 8;
    return;
  }
  while (b.count <= 56 && b.pos < b.len) {
    b.acc |= static_cast<uint64_t>(data[b.pos++]) << b.count;
    b.count += 8;
  }
}

// Near the end of a block, and for codes longer than the table: bit by bit from
// `node`. A new block is read only when a bit is needed that no byte read holds.
// A symbol 0..255, or -1 for the end symbol or the end of the input.
__attribute__((noinline)) int WalkBits(Bits& b, InputBuffer& in, const NodeTable& t, int node) {
  for (;;) {
    if (b.count == 0) {
      Refill(b, in.data());
      if (b.count == 0) {
        in.set_pos(b.pos);
        if (!in.Fill()) return -1;
        b.pos = in.pos();
        b.len = in.len();
        Refill(b, in.data());
      }
    }
    const unsigned bit = static_cast<unsigned>(b.acc & 1);
    b.acc >>= 1;
    --b.count;
    const int v = t.child[node][bit];
    if (v >= 0) {
      node = v;
      continue;
    }
    const int symbol = -(v + 1);
    return symbol == kEndSymbol ? -1 : symbol;
  }
}

// One symbol: 0..255, or -1 for the end symbol or the end of the input.
inline __attribute__((always_inline)) int DecodeSymbol(Bits& b, InputBuffer& in,
                                                       const NodeTable& t) {
  if (b.count < kLookupBits) Refill(b, in.data());
  int node = 0;
  if (b.count >= kLookupBits) {
    const uint32_t e = g_lookup[b.acc & kLookupMask];
    const unsigned used = e & 31;
    b.acc >>= used;
    b.count -= used;
    if (e & kLeafFlag) {
      const int symbol = static_cast<int>(e >> 8);
      return symbol == kEndSymbol ? -1 : symbol;
    }
    node = static_cast<int>(e >> 8);
  }
  Bits copy = b;  // the slow path gets a copy, so `b` stays in registers
  const int symbol = WalkBits(copy, in, t, node);
  b = copy;
  return symbol;
}

}  // namespace

DecodeResult DecodeCodeStream(InputBuffer& in, const NodeTable& table, OutputBuffer& out) {
  FillLookup(table, 0, 0, 0);
  Bits bits;
  bits.pos = in.pos();
  bits.len = in.len();
  uint8_t* const obuf = out.data();
  unsigned opos = out.count();
  DecodeResult result;
  uint32_t sum = 0;
  uint64_t bytes = 0;
  uint8_t last = 0;
  for (;;) {
    const int s = DecodeSymbol(bits, in, table);
    if (s < 0) break;
    uint8_t byte;
    unsigned copies = 1;
    if (s != kRunMarker) {
      last = byte = static_cast<uint8_t>(s);
    } else {
      const int c = DecodeSymbol(bits, in, table);
      if (c == 0) {
        byte = kRunMarker;
      } else {
        // c < 0: the code stream ended where a count was expected; one more copy.
        byte = last;
        copies = c >= 2 ? static_cast<unsigned>(c - 1) : 1;
        if (c < 0 || copies > 1) {
          out.set_count(opos);
          if (!out.PutRun(byte, copies)) {
            result.write_failed = true;
            break;
          }
          opos = out.count();
          sum += static_cast<uint32_t>(byte) * copies;
          bytes += copies;
          if (c < 0) break;
          continue;
        }
      }
    }
    // A full buffer is written only when another byte arrives.
    if (opos == kBlockSize) {
      out.set_count(opos);
      if (!out.WriteFull()) {
        result.write_failed = true;
        break;
      }
      opos = 0;
    }
    obuf[opos++] = byte;
    sum += byte;
    ++bytes;
  }
  in.set_pos(bits.pos);
  if (!result.write_failed) out.set_count(opos);
  result.checksum = static_cast<uint16_t>(sum);
  result.bytes = bytes;
  return result;
}

}  // namespace fw::sq
