#pragma once
// A block sink that takes writes before the `fail_from`th (1-based; 0 never
// fails) and refuses that one and every later one, as a full disk does; it
// keeps what it took and notes any block of a size the codec never writes.
// Shared by the failing-sink tests and the squeezer's fuzz target.

#include <cstdint>
#include <vector>

#include "codec/block_stream.h"
#include "codec/squeezed_format.h"

namespace fw_test {

class FullDiskSink : public fw::sq::BlockSink {
 public:
  explicit FullDiskSink(int fail_from) : fail_from_(fail_from) {}
  bool WriteBlock(const uint8_t* buf, unsigned count) override {
    ++writes;
    if (count == 0 || count > fw::sq::kBlockSize) bad_sizes = true;
    if (fail_from_ != 0 && writes >= fail_from_) return false;
    bytes.insert(bytes.end(), buf, buf + count);
    return true;
  }
  std::vector<uint8_t> bytes;
  int writes = 0;
  bool bad_sizes = false;

 private:
  int fail_from_;
};

}  // namespace fw_test
