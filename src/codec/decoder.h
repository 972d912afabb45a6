#pragma once
// The unsqueezer's decoder: code stream to symbols (Huffman layer) to file bytes
// (run-length layer). See docs/squeezed-format.md, "Decoding".
//
// The stored tree is walked one bit per step, bits taken from bit 0 of each byte
// upward. For speed the bits come from a 64-bit accumulator and the walk from
// lookup tables over the next 12 to 16 bits (one giving up to three plain bytes
// or a run marker with its count per lookup, one giving a single symbol), but the
// results are those of the plain walk in every case, malformed input included:
// - a new input block is read only when the walk needs a bit that the bytes
//   already read do not hold, so reads and writes interleave as in the plain walk;
// - the end of the input ends decoding at once, even in the middle of a code;
// - the end symbol ends decoding; so does the end where a run count is expected,
//   after one more copy of the last plain byte;
// - a run marker before any plain byte repeats 00 (the last plain byte starts
//   as 00 for each file);
// - every walk step consumes a bit, so a table with cycles ends with the input.

#include <cstdint>
#include <memory>

#include "codec/input_buffer.h"
#include "codec/output_buffer.h"
#include "codec/squeeze_header.h"

namespace fw::sq {

struct DecodeResult {
  bool write_failed = false;  // a block write failed or was short; decoding stopped
  uint16_t checksum = 0;      // sum of every byte produced, modulo 65536
  uint64_t bytes = 0;         // bytes produced (those put into the output buffer)
};

/// The decoder, with its lookup tables (576 KiB, on the heap, filled afresh for
/// each code stream): one for as many code streams in turn as its owner likes.
class Decoder {
 public:
  Decoder();
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  /// Decodes the code stream that follows the header in `in` into `out`.
  /// REQUIRES: `table` came from ReadSqueezeHeader with kOk (indexes below N,
  /// leaves 0..256). Does not flush the last partial block of `out`.
  DecodeResult Decode(InputBuffer& in, const NodeTable& table, OutputBuffer& out);

  struct Tables;  // defined with the decoder

 private:
  std::unique_ptr<Tables> tables_;
};

}  // namespace fw::sq
