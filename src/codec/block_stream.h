#pragma once
// Where the codec's blocks come from and go to. The codec itself never touches a
// file: the routines hand it file-backed streams (file_streams.h), the tests, the
// fuzzer and the benchmark hand it memory-backed ones (memory_streams.h).

#include <cstdint>

namespace fw::sq {

/// A source of input blocks.
class BlockSource {
 public:
  virtual ~BlockSource() = default;
  /// Reads up to `count` bytes. Returns the number read (0 at the end), or -1 on
  /// failure.
  virtual int ReadBlock(uint8_t* buf, unsigned count) = 0;
  /// Goes back to the first byte. Returns false when that is not possible.
  virtual bool Rewind() = 0;
};

/// A sink for output blocks.
class BlockSink {
 public:
  virtual ~BlockSink() = default;
  /// Writes all `count` bytes. Returns false when the write failed or was short.
  virtual bool WriteBlock(const uint8_t* buf, unsigned count) = 0;
};

}  // namespace fw::sq
