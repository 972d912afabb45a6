#include "squeeze/squeeze_encoder.h"

#include "squeeze/bit_packer.h"
#include "squeeze/huffman_tree.h"
#include "squeeze/rle_encoder.h"
#include "squeeze/squeeze_header.h"

namespace fw::sq {

namespace {

// The tree is large and only one squeeze runs at a time; static keeps it off the
// stack, as the rest of the codec's tables.
HuffmanTree g_tree;

void Say(ProgressFn progress, const char* text) {
  if (progress != nullptr) progress(text);
}

void SayRescaling(void* progress) { Say(reinterpret_cast<ProgressFn>(progress), "rescaling, "); }

// Counts symbols; spans of plain bytes go into four tables in turn, so that
// repeated bytes do not wait on one counter.
struct Counter {
  uint64_t (&counts)[kSymbolCount];
  uint32_t spread[4][256] = {};
  void operator()(int symbol) { ++counts[symbol]; }
  void Literals(const uint8_t* p, size_t n) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      ++spread[0][p[i]];
      ++spread[1][p[i + 1]];
      ++spread[2][p[i + 2]];
      ++spread[3][p[i + 3]];
    }
    for (; i < n; ++i) ++spread[0][p[i]];
  }
  // Called once per block, before the 32-bit tables could overflow.
  void Drain() {
    for (auto& table : spread) {
      for (int b = 0; b < 256; ++b) {
        counts[b] += table[b];
        table[b] = 0;
      }
    }
  }
};

// First pass: symbol counts and the checksum of every byte read.
bool CountSymbols(InputBuffer& in, uint64_t (&counts)[kSymbolCount], uint16_t& checksum) {
  RunLengthEncoder rle;
  rle.Reset();
  uint32_t sum = 0;
  Counter count{counts};
  while (in.Fill()) {
    const uint8_t* p = in.data() + in.pos();
    const unsigned n = in.len() - in.pos();
    for (unsigned i = 0; i < n; ++i) sum += p[i];
    rle.Feed(p, n, count);
    count.Drain();
    in.set_pos(in.len());
  }
  rle.Finish(count);
  checksum = static_cast<uint16_t>(sum);
  return !in.read_failed();
}

// Second pass: the code of every symbol into the output.
// Second pass. The file is read again, so it may have changed since the first
// pass (another program writing it): a symbol without a code, or another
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
  BitPacker packer(out);
  bool write_ok = true;
  uint32_t uncoded = 0;
  struct Packer {
    const uint32_t* table;
    BitPacker& packer;
    bool& write_ok;
    uint32_t& uncoded;
    void operator()(int symbol) {
      const uint32_t e = table[symbol];
      uncoded |= e;
      write_ok &= packer.Put(e & 0xFFFF, (e >> 16) & 0xFF);
    }
    void Literals(const uint8_t* p, size_t n) {
      for (size_t i = 0; i < n; ++i) (*this)(p[i]);
    }
  } pack{table, packer, write_ok, uncoded};
  RunLengthEncoder rle;
  rle.Reset();
  uint32_t sum = 0;
  while (write_ok && in.Fill()) {
    const uint8_t* p = in.data() + in.pos();
    const unsigned n = in.len() - in.pos();
    for (unsigned i = 0; i < n; ++i) sum += p[i];
    rle.Feed(p, n, pack);
    in.set_pos(in.len());
  }
  if (!write_ok) return EncodeStatus::kWriteFailed;
  if (in.read_failed()) return EncodeStatus::kReadFailed;
  rle.Finish(pack);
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
