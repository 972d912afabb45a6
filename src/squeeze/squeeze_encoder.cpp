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

void SayRescaling(void* progress) {
  Say(reinterpret_cast<ProgressFn>(progress), "rescaling, ");
}

// First pass: symbol counts and the checksum of every byte read.
bool CountSymbols(InputBuffer& in, uint64_t (&counts)[kSymbolCount], uint16_t& checksum) {
  RunLengthEncoder rle;
  rle.Reset();
  uint32_t sum = 0;
  auto count = [&counts](int symbol) { ++counts[symbol]; };
  while (in.Fill()) {
    const uint8_t* p = in.data() + in.pos();
    const unsigned n = in.len() - in.pos();
    for (unsigned i = 0; i < n; ++i) sum += p[i];
    rle.Feed(p, n, count);
    in.set_pos(in.len());
  }
  rle.Finish(count);
  checksum = static_cast<uint16_t>(sum);
  return !in.read_failed();
}

// Second pass: the code of every symbol into the output.
EncodeStatus PackSymbols(InputBuffer& in, OutputBuffer& out) {
  // Code and length in one word, so the inner loop makes a single lookup.
  uint32_t table[kSymbolCount];
  for (int s = 0; s < kSymbolCount; ++s) {
    table[s] = g_tree.code(s) | (static_cast<uint32_t>(g_tree.code_length(s)) << 16);
  }
  BitPacker packer(out);
  bool write_ok = true;
  auto pack = [&](int symbol) {
    const uint32_t e = table[symbol];
    write_ok &= packer.Put(e & 0xFFFF, e >> 16);
  };
  RunLengthEncoder rle;
  rle.Reset();
  while (write_ok && in.Fill()) {
    rle.Feed(in.data() + in.pos(), in.len() - in.pos(), pack);
    in.set_pos(in.len());
  }
  if (!write_ok) return EncodeStatus::kWriteFailed;
  if (in.read_failed()) return EncodeStatus::kReadFailed;
  rle.Finish(pack);
  if (!write_ok || !packer.Finish()) return EncodeStatus::kWriteFailed;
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
  const EncodeStatus status = PackSymbols(in, out);
  if (status != EncodeStatus::kDone) return status;
  return out.Flush() ? EncodeStatus::kDone : EncodeStatus::kWriteFailed;
}

}  // namespace fw::sq
