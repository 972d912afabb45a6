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
//
// With more than one thread allowed, later stretches of a long code stream are
// decoded on worker threads while the caller's thread goes on (see Decode).

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "codec/input_buffer.h"
#include "codec/output_buffer.h"
#include "codec/squeeze_header.h"

namespace fw::sq {

struct DecodeResult {
  bool write_failed = false;  // a block write failed or was short; decoding stopped
  uint16_t checksum = 0;      // sum of every byte produced, modulo 65536
  uint64_t bytes = 0;         // bytes produced (those put into the output buffer)
};

/// The threads one decode may use, the caller's own included, and how to start
/// one (null: a plain std::thread; a caller that handles signals passes a
/// starter that blocks them in the new thread). False from `start`, or a thread
/// that cannot be started, means fewer workers, down to none.
struct DecodeThreads {
  unsigned count = 1;
  bool (*start)(std::thread& thread, std::function<void()> work) = nullptr;
};

/// How the threaded decode cuts the code stream (the defaults are what measured
/// best; tests make the segments small so that small inputs cross many).
struct SegmentShape {
  unsigned blocks = 8;       // input blocks a segment
  unsigned recorded = 2048;  // symbols of a segment whose start bits a worker records
  unsigned room = 0;         // symbols a worker keeps of a segment (0: 1.5 a code byte)
};

/// The decoder, with its lookup tables (576 KiB, on the heap, filled afresh for
/// each code stream): one for as many code streams in turn as its owner likes.
class Decoder {
 public:
  /// Squeezed files from this size on are worth more than one thread; below it
  /// the threads' start, the ring's memory and the first segments' wait cost
  /// more than they give (measured, whole process: about 1 ms more at 0.2 to
  /// 0.9 MB, even at 1.7 to 1.8 MB, and less from there on).
  static constexpr int64_t kThreadedMinimum = 2 << 20;
  /// Worker threads a decode uses at most.
  static constexpr unsigned kMaxWorkers = 8;

  Decoder();
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  /// Decodes the code stream that follows the header in `in` into `out`.
  /// REQUIRES: `table` came from ReadSqueezeHeader with kOk (indexes below N,
  /// leaves 0..256). Does not flush the last partial block of `out`.
  ///
  /// With `threads.count` above 2 (two workers at least; one is slower than
  /// none) and a first block that is full, the blocks ahead are read ahead
  /// through the same source (on the caller's thread, in order, each once), cut
  /// into segments, and each segment decoded to symbols on a worker from its
  /// first bit, as if a code began there. The caller's thread stays the true
  /// decoder: it takes a worker's symbols only from a bit where it stands on a
  /// symbol start the worker recorded (from there the two walks are the same
  /// walk), and decodes every other stretch itself, so the bytes, the checksum,
  /// the count, the blocks written and the end are those of one thread. A block
  /// read ahead reaches the decode only where the walk needs its bits: its
  /// failure, its shortness or the critical error its read threw then arrive as
  /// they would have without reading ahead; past the end of the walk they are
  /// never seen. What differs is only when the source is asked: ahead of the
  /// decode, and for blocks past the end of the walk.
  DecodeResult Decode(InputBuffer& in, const NodeTable& table, OutputBuffer& out,
                      const DecodeThreads& threads = {});

  void set_segment_shape(const SegmentShape& shape) { shape_ = shape; }

  struct Tables;  // defined with the decoder

 private:
  std::unique_ptr<Tables> tables_;
  SegmentShape shape_;
};

}  // namespace fw::sq
