#include "codec/squeeze_encoder.h"

#include <algorithm>
#include <cstring>

#include "codec/bit_packer.h"
#include "codec/byte_sum.h"
#include "codec/huffman_tree.h"
#include "codec/rle_encoder.h"
#include "codec/squeeze_header.h"

namespace fw::sq {

namespace {

// The tree is large and only one squeeze runs at a time; static keeps it off the
// stack, as the rest of the codec's tables.
HuffmanTree g_tree;

void Say(ProgressFn progress, const char* text) {
  if (progress != nullptr) progress(text);
}

void SayRescaling(void* progress) { Say(reinterpret_cast<ProgressFn>(progress), "rescaling, "); }

// Counts symbols. The spans of plain bytes, nearly all of the input, are
// counted in four tables in turn, so that equal bytes close together do not
// wait on each other's count.
struct Counter {
  uint64_t (&counts)[kSymbolCount];
  uint32_t (&plain)[4][256];
  void operator()(int symbol) { ++counts[symbol]; }
  void Literals(const uint8_t* p, size_t n) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      ++plain[0][p[i]];
      ++plain[1][p[i + 1]];
      ++plain[2][p[i + 2]];
      ++plain[3][p[i + 3]];
    }
    for (; i < n; ++i) ++plain[0][p[i]];
  }
};

// First pass: symbol counts and the checksum of every byte read.
bool CountSymbols(InputBuffer& in, uint64_t (&counts)[kSymbolCount], uint16_t& checksum) {
  RunLengthEncoder rle;
  rle.Reset();
  uint32_t sum = 0;
  // 32-bit counts keep the four tables within 4 KB; they are added into the
  // 64-bit ones before they could overflow.
  static uint32_t plain[4][256];
  std::memset(plain, 0, sizeof plain);
  Counter count{counts, plain};
  auto merge = [&counts]() {
    for (int b = 0; b < 256; ++b) {
      counts[b] += uint64_t{plain[0][b]} + plain[1][b] + plain[2][b] + plain[3][b];
    }
    std::memset(plain, 0, sizeof plain);
  };
  uint64_t unmerged = 0;
  while (in.Fill()) {
    const uint8_t* p = in.data() + in.pos();
    const unsigned n = in.len() - in.pos();
    sum += SumBytes(p, n);
    rle.Feed(p, n, count);
    in.set_pos(in.len());
    unmerged += n;
    if (unmerged >= (uint64_t{1} << 31)) {
      merge();
      unmerged = 0;
    }
  }
  rle.Finish(count);
  merge();
  checksum = static_cast<uint16_t>(sum);
  return !in.read_failed();
}

// Second pass: the code of every symbol into the output. The file is read again, so it may have
// changed since the first pass (another program writing it): a symbol without a code, or another
// checksum, would make a squeezed file that restores to something else.
EncodeStatus PackSymbols(InputBuffer& in, OutputBuffer& out, uint16_t checksum) {
  // Code and length in one word, so the inner loop makes a single lookup; bit 31
  // marks a symbol that has no code.
  constexpr uint32_t kNoCode = 0x80000000u;
  uint32_t table[kSymbolCount];
  for (int s = 0; s < kSymbolCount; ++s) {
    const bool coded = g_tree.code_length(s) != 0 || g_tree.root() == s;
    table[s] = g_tree.code(s) | (static_cast<uint32_t>(g_tree.code_length(s)) << 16) |
               (coded ? 0 : kNoCode);
  }
  // Byte pairs joined, for the packer's spans.
  static uint32_t pairs[65536];
  for (uint32_t a = 0; a < 256; ++a) {
    const unsigned la = (table[a] >> 16) & 31;
    for (uint32_t b = 0; b < 256; ++b) {
      const unsigned lb = (table[b] >> 16) & 31;
      const bool fits = !((table[a] | table[b]) & kNoCode) && la != 0 && lb != 0 &&
                        la + lb <= BitPacker::kMaxPairBits;
      pairs[a | (b << 8)] = fits ? (table[a] & 0xFFFF) | ((table[b] & 0xFFFF) << la) |
                                       (static_cast<uint32_t>(la + lb) << BitPacker::kMaxPairBits)
                                 : 0;
    }
  }
  BitPacker packer(out);
  bool write_ok = true;
  uint32_t uncoded = 0;
  struct Packer {
    const uint32_t* table;
    const uint32_t* pairs;
    BitPacker& packer;
    bool& write_ok;
    uint32_t& uncoded;
    // After a failed write the rest of the block is scanned but nothing more is
    // packed or stored.
    void operator()(int symbol) {
      if (!write_ok) return;
      const uint32_t e = table[symbol];
      uncoded |= e;
      write_ok = packer.Put(e & 0xFFFF, (e >> 16) & 0xFF);
    }
    void Literals(const uint8_t* p, size_t n) {
      if (write_ok) write_ok = packer.PutBytes(p, n, table, pairs, uncoded);
    }
  } pack{table, pairs, packer, write_ok, uncoded};
  RunLengthEncoder rle;
  rle.Reset();
  uint32_t sum = 0;
  while (write_ok && in.Fill()) {
    const uint8_t* p = in.data() + in.pos();
    const unsigned n = in.len() - in.pos();
    sum += SumBytes(p, n);
    rle.Feed(p, n, pack);
    in.set_pos(in.len());
  }
  if (!write_ok) return EncodeStatus::kWriteFailed;
  if (in.read_failed()) return EncodeStatus::kReadFailed;
  rle.Finish(pack);  // emits nothing more once a write has failed
  if (!write_ok || !packer.Finish()) return EncodeStatus::kWriteFailed;
  if ((uncoded & kNoCode) || static_cast<uint16_t>(sum) != checksum) {
    return EncodeStatus::kInputChanged;
  }
  return EncodeStatus::kDone;
}

}  // namespace

EncodeStatus SqueezeStream(BlockSource& source, BlockSink& sink, std::string_view input_name,
                           InputBuffer& in, OutputBuffer& out, ProgressFn progress) {
  in.Attach(&source);
  out.Attach(&sink);

  Say(progress, "scanning, ");
  uint64_t counts[kSymbolCount] = {};
  uint16_t checksum = 0;
  if (!CountSymbols(in, counts, checksum)) return EncodeStatus::kReadFailed;
  Say(progress, "analyzing, ");
  g_tree.SetCounts(counts);
  g_tree.Build(SayRescaling, reinterpret_cast<void*>(progress));

  if (!source.Rewind()) return EncodeStatus::kReadFailed;
  if (!WriteSqueezeHeader(out, checksum, input_name, g_tree)) return EncodeStatus::kWriteFailed;

  Say(progress, "squeezing, ");
  in.Attach(&source);
  const EncodeStatus status = PackSymbols(in, out, checksum);
  if (status != EncodeStatus::kDone) return status;
  return out.Flush() ? EncodeStatus::kDone : EncodeStatus::kWriteFailed;
}

}  // namespace fw::sq
