#pragma once
// Runs the fast unsqueezer core with the same recording streams as the plain one
// (reference_codec.h), so a test or the fuzzer can compare everything the two
// did: header decision, name, bytes written, checksum, and the order and size of
// every block read and write.

#include <span>
#include <string>

#include "codec/decoder.h"
#include "codec/input_buffer.h"
#include "codec/output_buffer.h"
#include "codec/squeeze_header.h"
#include "recording_streams.h"
#include "reference_codec.h"

namespace fw_test {

/// The decoder on `threads` threads (one: the one-thread decoder), with
/// segments of `segment_blocks` input blocks.
inline ref::Result FastUnsqueeze(std::span<const uint8_t> file, int fail_nth_write = 0,
                                 unsigned threads = 1, unsigned segment_blocks = 8) {
  static fw::sq::InputBuffer in;
  static fw::sq::OutputBuffer out;
  static fw::sq::SqueezeHeader header;
  static fw::sq::Decoder decoder;  // one for every file, as a run of the Q command may have
  fw::sq::SegmentShape shape;
  shape.blocks = segment_blocks;
  decoder.set_segment_shape(shape);
  ref::Result r;
  RecordingSource src(file, r.log);
  in.Attach(&src);
  r.header = fw::sq::ReadSqueezeHeader(in, header);
  if (r.header == fw::sq::HeaderStatus::kNameTooLong || r.header == fw::sq::HeaderStatus::kOk ||
      r.header == fw::sq::HeaderStatus::kBadNodeCount ||
      r.header == fw::sq::HeaderStatus::kDamaged) {
    r.name.assign(header.name, static_cast<size_t>(header.name_length));
  }
  if (r.header != fw::sq::HeaderStatus::kOk) return r;
  RecordingSink sink(r.log, fail_nth_write);
  out.Attach(&sink);
  fw::sq::DecodeThreads with;
  with.count = threads;
  const fw::sq::DecodeResult d = decoder.Decode(in, header.table, out, with);
  r.write_failed = d.write_failed;
  if (!r.write_failed && !out.Flush()) r.write_failed = true;
  r.output = sink.bytes;
  r.checksum = d.checksum;
  r.checksum_ok = !r.write_failed && d.checksum == header.checksum;
  return r;
}

/// Empty when both agree, else a description of the first difference.
inline std::string CompareUnsqueeze(std::span<const uint8_t> file, int fail_nth_write = 0) {
  const ref::Result a = ref::Unsqueeze(file, fail_nth_write);
  const ref::Result b = FastUnsqueeze(file, fail_nth_write);
  if (a.header != b.header) return "header status differs";
  if (a.header != fw::sq::HeaderStatus::kOk) return "";
  if (a.name != b.name) return "stored name differs";
  if (a.write_failed != b.write_failed) return "write failure differs";
  if (a.output != b.output) return "output differs";
  // After a failed write the running checksum is never looked at.
  if (!a.write_failed && a.checksum != b.checksum) return "checksum differs";
  if (a.checksum_ok != b.checksum_ok) return "checksum verdict differs";
  if (a.log.events != b.log.events) return "read/write order differs";
  return "";
}

/// The same against the decoder on four threads with segments of one block, so
/// that a small file crosses many: everything but when the blocks are read
/// (the threaded decoder reads ahead), the blocks written included.
inline std::string CompareThreadedUnsqueeze(std::span<const uint8_t> file, int fail_nth_write = 0) {
  const ref::Result a = ref::Unsqueeze(file, fail_nth_write);
  const ref::Result b = FastUnsqueeze(file, fail_nth_write, 4, 1);
  if (a.header != b.header) return "header status differs";
  if (a.header != fw::sq::HeaderStatus::kOk) return "";
  if (a.write_failed != b.write_failed) return "write failure differs (threads)";
  if (a.output != b.output) return "output differs (threads)";
  if (!a.write_failed && a.checksum != b.checksum) return "checksum differs (threads)";
  if (a.checksum_ok != b.checksum_ok) return "checksum verdict differs (threads)";
  return "";
}

}  // namespace fw_test
