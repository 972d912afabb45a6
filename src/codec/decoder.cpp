#include "codec/decoder.h"

#include <bit>
#include <cstring>
#include <memory>

#include "codec/byte_sum.h"

namespace fw::sq {

namespace {

constexpr unsigned kLookupBits = 16;
constexpr uint32_t kLeafFlag = 0x20;

}  // namespace

// The tables are indexed by the next `width` bits of the code stream, 12 to
// kLookupBits, chosen per file by ChooseWidth; they are filled afresh for each
// code stream, up to that width, so they need no clearing.
struct alignas(64) Decoder::Tables {
  // For each `multi` entry, one byte: bits 0..5 how many bits it stands for,
  // bits 6..7 how many plain bytes it holds (a shift by `m & 63` costs no extra
  // instruction: the processor takes a 64-bit shift's count modulo 64). The
  // fast loop's next lookup, and where its bytes go, wait only on this table, a
  // quarter of the wide one's size and so nearer in the caches, while the wide
  // entry's bytes are fetched beside it. First in the object: a load at an
  // offset from the object's address takes a cycle more on some processors
  // (measured: the whole decode 8 % slower with this table last), and this is
  // the load each lookup waits on.
  uint8_t multi_bits[1u << kLookupBits];

  // Up to three plain bytes per entry, the first in bits 0..7, so that the fast
  // loop stores an entry as it is (a 32-bit store on this little-endian host
  // puts the bytes in order; the top byte lands past them, where the next entry
  // goes). With no bytes and kRunFlag, the entry is a run marker and its count
  // (bits 0..7), both codes within the pattern. With neither (a marker whose
  // count does not fit, the end symbol, a code longer than the table), the
  // symbol goes through `single` one at a time. A run marker never follows
  // bytes in an entry and the end symbol is never part of one, so the end rules
  // and every block read and write stay with the plain path.
  uint32_t multi[1u << kLookupBits];

  // One symbol per entry. Bits 0..4 how many bits the entry stands for; with
  // kLeafFlag, bits 8.. hold the symbol reached; without it, the node reached
  // after `width` steps, from which the walk goes on bit by bit.
  uint32_t single[1u << kLookupBits];
};

namespace {

using Tables = Decoder::Tables;

constexpr unsigned kMaxPerEntry = 3;
constexpr unsigned kCountShift = 6;
constexpr uint32_t kRunFlag = 1u << 29;
static_assert(std::endian::native == std::endian::little);
// Lookups after one refill (56 bits at least): four of up to 14 bits, three of
// up to 16.
constexpr unsigned kRefillBits = 56;
constexpr unsigned kMaxLookups = 4;
static_assert(3 * kLookupBits <= kRefillBits);
// The fast loop's output room: a refill's lookups never take the buffer past
// its block.
constexpr unsigned kFastRoom = kMaxLookups * kMaxPerEntry;

// Sum over the leaves within kLookupBits steps of depth << (kLookupBits - depth),
// and kLookupBits for each path still inside the tree after that many steps: the
// average code length, times 2^kLookupBits, if each code's share were
// 2^-length. Depth-limited, so it ends whatever cycles the table holds.
uint64_t WeighLengths(const NodeTable& t, int node, unsigned depth) {
  uint64_t sum = 0;
  for (int bit = 0; bit < 2; ++bit) {
    const int v = t.child[node][bit];
    const unsigned d = depth + 1;
    if (v < 0) {
      sum += static_cast<uint64_t>(d) << (kLookupBits - d);
    } else if (d == kLookupBits) {
      sum += d;
    } else {
      sum += WeighLengths(t, v, d);
    }
  }
  return sum;
}

// Twice the average code length, rounded down, plus one, within 12..16: 14 for
// text (codes of about 6.6 bits), 16 for mixed binary (about 8 bits), so most
// entries of the multi table hold two bytes. No wider, because a table that spills out
// of the faster caches makes each step of the serial decode slower: measured,
// 16 bits for text and 14 for binary were each slower.
unsigned ChooseWidth(const NodeTable& t) {
  const uint64_t bits = ((2 * WeighLengths(t, 0, 0)) >> kLookupBits) + 1;
  return bits < 12 ? 12 : bits > kLookupBits ? kLookupBits : static_cast<unsigned>(bits);
}

// Depth-first over the paths from the root, at most `width` steps deep, so it
// ends whatever cycles the table holds.
void FillSingle(uint32_t* single, const NodeTable& t, unsigned width, int node, unsigned depth,
                uint32_t pattern) {
  for (uint32_t bit = 0; bit < 2; ++bit) {
    const int v = t.child[node][bit];
    const uint32_t p = pattern | (bit << depth);
    const unsigned d = depth + 1;
    if (v < 0) {
      const uint32_t entry = (static_cast<uint32_t>(-(v + 1)) << 8) | kLeafFlag | d;
      for (uint32_t x = p; x < (1u << width); x += 1u << d) single[x] = entry;
    } else if (d == width) {
      single[p] = (static_cast<uint32_t>(v) << 8) | d;
    } else {
      FillSingle(single, t, width, v, d, p);
    }
  }
}

// Each pattern's plain bytes, found by chaining single-symbol entries: the entry
// for the bits left after a code is right when its code fits in those bits (a
// leaf's entry is the same whatever the bits past its code are).
void FillMulti(Tables& tables, unsigned bits) {
  const uint32_t* single = tables.single;
  for (uint32_t x = 0; x < (1u << bits); ++x) {
    uint32_t used = 0, count = 0, bytes = 0;
    while (count < kMaxPerEntry) {
      const uint32_t e = single[x >> used];
      const uint32_t len = e & 31;
      const uint32_t symbol = e >> 8;
      if (!(e & kLeafFlag) || used + len > bits || symbol == kRunMarker ||
          symbol == static_cast<uint32_t>(kEndSymbol)) {
        break;
      }
      bytes |= symbol << (8 * count);
      ++count;
      used += len;
    }
    if (count == 0) {
      const uint32_t e = single[x];
      const uint32_t len = e & 31;
      if ((e & kLeafFlag) && (e >> 8) == kRunMarker) {
        const uint32_t c = single[x >> len];
        const uint32_t total = len + (c & 31);
        if ((c & kLeafFlag) && total <= bits && (c >> 8) != static_cast<uint32_t>(kEndSymbol)) {
          tables.multi[x] = (c >> 8) | kRunFlag;
          tables.multi_bits[x] = static_cast<uint8_t>(total);
          continue;
        }
      }
    }
    tables.multi[x] = bytes;
    tables.multi_bits[x] = static_cast<uint8_t>(used | (count << kCountShift));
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
inline __attribute__((always_inline)) int DecodeSymbol(Bits& b, InputBuffer& in, const NodeTable& t,
                                                       const uint32_t* single, unsigned width) {
  if (b.count < width) Refill(b, in.data());
  int node = 0;
  if (b.count >= width) {
    const uint32_t e = single[b.acc & ((uint64_t{1} << width) - 1)];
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

// The fast path: while the buffered input holds a whole word and the output
// buffer has room for a refill's entries, `kLookups` lookups per refill, up to
// three plain bytes each. It never reads a block nor writes one, and stops at
// the first symbol that needs more (a run that would fill the block, the end
// symbol, a long code); the plain path then takes that one symbol.
//
// The last plain byte, which a run repeats, is not kept up per entry: it is the
// last byte this stint stored unless that is a 90 byte, since plain bytes are
// never 90 (that symbol is the marker), copies of a run repeat the last plain
// byte, and a 90 stored is a literal one (marker, count 0), after which `last`
// was already brought up to date. So it is brought up to date only at a run
// marker and when the stint ends.
template <unsigned kLookups>
inline __attribute__((always_inline)) void FastStint(const Tables& tables, Bits& b,
                                                     const uint8_t* data, uint8_t* obuf,
                                                     unsigned& opos_io, uint8_t& last_io,
                                                     uint64_t mask) {
  static_assert(kLookups <= kMaxLookups);
  uint64_t acc = b.acc;
  unsigned count = b.count;
  unsigned pos = b.pos;
  const unsigned len = b.len;
  unsigned opos = opos_io;
  const unsigned start = opos;
  uint8_t last = last_io;
  auto settle_last = [&] {
    if (opos > start && obuf[opos - 1] != kRunMarker) last = obuf[opos - 1];
  };
  while (len - pos >= 8 && opos <= kBlockSize - kFastRoom) {
    uint64_t word;
    std::memcpy(&word, data + pos, 8);
    acc |= word << count;
    const unsigned take = (63 - count) >> 3;
    pos += take;
    count += take * 8;  // now 56..63: room for the lookups of up to 56 / kLookups bits
#pragma GCC unroll 4
    for (unsigned i = 0; i < kLookups; ++i) {
      const uint64_t x = acc & mask;
      const unsigned m = tables.multi_bits[x];
      const unsigned k = m >> kCountShift;
      const uint32_t e = tables.multi[x];
      if (k != 0) [[likely]] {
        std::memcpy(obuf + opos, &e, 4);  // the buffer has spare bytes past a block
        opos += k;
      } else if (!(e & kRunFlag)) {
        goto done;
      } else {
        const unsigned c = e & 0xFF;
        if (c == 0) {
          settle_last();
          obuf[opos++] = kRunMarker;
        } else {
          // c - 1 more copies of the last plain byte (one for a count of 1), in
          // whole words; the run must leave the loop's room for what follows.
          const unsigned copies = c >= 2 ? c - 1 : 1;
          if (opos + copies > kBlockSize - kFastRoom) goto done;
          settle_last();
          const uint64_t pattern = 0x0101010101010101ull * last;
          for (unsigned j = 0; j < copies; j += 8) std::memcpy(obuf + opos + j, &pattern, 8);
          opos += copies;
        }
      }
      acc >>= m & 63;
      count -= m & 63;
    }
  }
done:
  settle_last();
  b.acc = acc;
  b.count = count;
  b.pos = pos;
  opos_io = opos;
  last_io = last;
}

}  // namespace

Decoder::Decoder() : tables_(std::make_unique_for_overwrite<Tables>()) {}

Decoder::~Decoder() = default;

DecodeResult Decoder::Decode(InputBuffer& in, const NodeTable& table, OutputBuffer& out) {
  Tables& tables = *tables_;
  const unsigned width = ChooseWidth(table);
  const uint64_t mask = (uint64_t{1} << width) - 1;
  const unsigned lookups = kRefillBits / width >= 4 ? 4 : 3;
  FillSingle(tables.single, table, width, 0, 0, 0);
  FillMulti(tables, width);
  Bits bits;
  bits.pos = in.pos();
  bits.len = in.len();
  uint8_t* const obuf = out.data();
  unsigned opos = out.count();
  DecodeResult result;
  // The checksum and the byte count are taken over the output buffer when it is
  // written, and over what it holds at the end; `from` is where this call's
  // bytes start in the buffer.
  uint32_t sum = 0;
  uint64_t bytes = 0;
  unsigned from = opos;
  uint8_t last = 0;
  // Writes the full buffer (the checksum first, as the write may fail).
  auto write_full = [&]() -> bool {
    sum += SumBytes(obuf + from, kBlockSize - from);
    bytes += kBlockSize - from;
    from = 0;
    out.set_count(opos);
    if (!out.WriteFull()) {
      result.write_failed = true;
      return false;
    }
    opos = 0;
    return true;
  };
  for (;;) {
    if (lookups == 4) {
      FastStint<4>(tables, bits, in.data(), obuf, opos, last, mask);
    } else {
      FastStint<3>(tables, bits, in.data(), obuf, opos, last, mask);
    }
    const int s = DecodeSymbol(bits, in, table, tables.single, width);
    if (s < 0) break;
    uint8_t byte;
    if (s != kRunMarker) {
      last = byte = static_cast<uint8_t>(s);
    } else {
      const int c = DecodeSymbol(bits, in, table, tables.single, width);
      if (c == 0) {
        byte = kRunMarker;
      } else if (c == 1) {
        byte = last;
      } else {
        // c < 0: the code stream ended where a count was expected; one more copy.
        unsigned copies = c >= 2 ? static_cast<unsigned>(c - 1) : 1;
        bool ok = true;
        while (copies > 0) {
          if (opos == kBlockSize && !write_full()) {
            ok = false;
            break;
          }
          const unsigned room = copies < kBlockSize - opos ? copies : kBlockSize - opos;
          std::memset(obuf + opos, last, room);
          opos += room;
          copies -= room;
        }
        if (!ok || c < 0) break;
        continue;
      }
    }
    // A full buffer is written only when another byte arrives.
    if (opos == kBlockSize && !write_full()) break;
    obuf[opos++] = byte;
  }
  if (!result.write_failed) {
    out.set_count(opos);
    sum += SumBytes(obuf + from, opos - from);
    bytes += opos - from;
  }
  in.set_pos(bits.pos);
  result.checksum = static_cast<uint16_t>(sum);
  result.bytes = bytes;
  return result;
}

}  // namespace fw::sq
