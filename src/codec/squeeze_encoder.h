#pragma once
// The whole squeezer over abstract streams: two passes over the input (count,
// then pack), the tree in between, the header before the code stream. The file
// routine (squeeze_file.h) wraps it with the files, the texts and the failures;
// tests, fuzzer and benchmark run it in memory. The output is the same, byte for
// byte, as the step-by-step algorithm in docs/squeezed-format.md gives.

#include <cstdint>
#include <string_view>

#include "codec/input_buffer.h"
#include "codec/output_buffer.h"

namespace fw::sq {

enum class EncodeStatus {
  kDone,
  kReadFailed,    // a block read failed, or the input could not be rewound
  kWriteFailed,   // a block write failed or was short
  kInputChanged,  // the second pass read other bytes than the first
};

/// Receives the progress words: "scanning, ", "analyzing, ", "rescaling, " (once
/// per extra attempt) and "squeezing, ", in this order. May be null.
using ProgressFn = void (*)(const char* text);

/// Squeezes `source` into `sink`, storing `input_name` (without a drive prefix).
/// `in` and `out` are the shared 10,000-byte buffers; both are attached here.
/// All I/O goes through them: reads of up to 10,000 bytes, writes of exactly
/// 10,000 bytes and one remainder. The final remainder is written too.
EncodeStatus SqueezeStream(BlockSource& source, BlockSink& sink, std::string_view input_name,
                           InputBuffer& in, OutputBuffer& out, ProgressFn progress);

}  // namespace fw::sq
