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

}  // namespace

DecodeResult DecodeCodeStream(InputBuffer& in, const NodeTable& table, OutputBuffer& out) {
  FillLookup(table, 0, 0, 0);
  // All decoder state lives in locals so the compiler keeps it in registers: the
  // byte stores into the output buffer could otherwise alias it.
  const uint8_t* const data = in.data();
  unsigned pos = in.pos(), len = in.len();
  uint64_t acc = 0;  // bits above `count` are 0 or the bits of the bytes that follow
  unsigned count = 0;
  uint8_t* const obuf = out.data();
  unsigned opos = out.count();
  DecodeResult result;
  uint32_t sum = 0;
  uint64_t bytes = 0;
  uint8_t last = 0;

  // Takes bytes from what the buffer already holds, never reading a new block.
  auto refill = [&] {
    if (len - pos >= 8) {
      uint64_t word;
      std::memcpy(&word, data + pos, 8);
      acc |= word << count;
      const unsigned take = (63 - count) >> 3;
      pos += take;
      count += take * 8;
      return;
    }
    while (count <= 56 && pos < len) {
      acc |= static_cast<uint64_t>(data[pos++]) << count;
      count += 8;
    }
  };
  // A symbol 0..255, or -1 for the end symbol or the end of the input.
  auto decode = [&]() -> int {
    if (count < kLookupBits) refill();
    int node = 0;
    if (count >= kLookupBits) {
      const uint32_t e = g_lookup[acc & kLookupMask];
      const unsigned used = e & 31;
      acc >>= used;
      count -= used;
      if (e & kLeafFlag) {
        const int symbol = static_cast<int>(e >> 8);
        return symbol == kEndSymbol ? -1 : symbol;
      }
      node = static_cast<int>(e >> 8);
    }
    // Near the end of a block, and for codes longer than the table: bit by bit.
    // A new block is read only when a bit is needed that no byte read holds.
    for (;;) {
      if (count == 0) {
        refill();
        if (count == 0) {
          in.set_pos(pos);
          if (!in.Fill()) return -1;
          pos = in.pos();
          len = in.len();
          refill();
        }
      }
      const unsigned bit = static_cast<unsigned>(acc & 1);
      acc >>= 1;
      --count;
      const int v = table.child[node][bit];
      if (v >= 0) {
        node = v;
        continue;
      }
      const int symbol = -(v + 1);
      return symbol == kEndSymbol ? -1 : symbol;
    }
  };
  // A full buffer is written only when another byte arrives.
  auto put = [&](uint8_t b) -> bool {
    if (opos == kBlockSize) {
      out.set_count(opos);
      if (!out.WriteFull()) return false;
      opos = 0;
    }
    obuf[opos++] = b;
    return true;
  };

  for (;;) {
    const int s = decode();
    if (s < 0) break;
    if (s != kRunMarker) {
      last = static_cast<uint8_t>(s);
      if (!put(last)) {
        result.write_failed = true;
        break;
      }
      sum += last;
      ++bytes;
      continue;
    }
    const int c = decode();
    if (c == 0) {
      if (!put(kRunMarker)) {
        result.write_failed = true;
        break;
      }
      sum += kRunMarker;
      ++bytes;
      continue;
    }
    // c < 0: the code stream ended where a count was expected; one more copy.
    const unsigned copies = c >= 2 ? static_cast<unsigned>(c - 1) : 1;
    out.set_count(opos);
    if (!out.PutRun(last, copies)) {
      result.write_failed = true;
      break;
    }
    opos = out.count();
    sum += static_cast<uint32_t>(last) * copies;
    bytes += copies;
    if (c < 0) break;
  }
  in.set_pos(pos);
  if (!result.write_failed) out.set_count(opos);
  result.checksum = static_cast<uint16_t>(sum);
  result.bytes = bytes;
  return result;
}

}  // namespace fw::sq
