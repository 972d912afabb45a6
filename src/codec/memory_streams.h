#pragma once
// Memory-backed block streams for running the codec without files: the tests,
// the fuzzer and the benchmark use them.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "codec/block_stream.h"

namespace fw::sq {

/// Reads from a byte span; never fails.
class MemorySource : public BlockSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  int ReadBlock(uint8_t* buf, unsigned count) override {
    const size_t n = std::min<size_t>(count, bytes_.size() - pos_);
    if (n > 0) std::memcpy(buf, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<int>(n);
  }
  bool Rewind() override {
    pos_ = 0;
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

/// Appends every block to a vector; never fails.
class MemorySink : public BlockSink {
 public:
  bool WriteBlock(const uint8_t* buf, unsigned count) override {
    bytes.insert(bytes.end(), buf, buf + count);
    return true;
  }
  std::vector<uint8_t> bytes;
};

}  // namespace fw::sq
