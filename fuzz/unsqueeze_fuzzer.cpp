// libFuzzer target for the unsqueezer core: any bytes as a squeezed file. The
// fast decoder must agree with the plain bit-by-bit one on the decision, the
// bytes, the checksum and the order of block reads and writes, also when a write
// fails part way; on worker threads, on all but when the blocks are read. An input that fails here
// is kept, once fixed, in fuzz/crashers/unsqueeze_fuzzer/ under a name saying what it broke.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "../tests/squeeze/differential.h"

namespace {

void Fail(const std::string& diff) {
  if (diff.empty()) return;
  std::fprintf(stderr, "fast and plain unsqueezer differ: %s\n", diff.c_str());
  std::abort();
}

void Check(std::span<const uint8_t> file, int fail_nth_write) {
  Fail(fw_test::CompareUnsqueeze(file, fail_nth_write));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  Check(file, 0);
  Check(file, 1 + static_cast<int>(size % 3));
  // Inputs stay small, so also run one stretched past one 10,000-byte block:
  // the bytes after the first 64 repeated, so reads and writes cross blocks.
  // Walking 12,000 bytes bit by bit is slow, so only every fourth input.
  if (size > 64 && size % 4 == 0) {
    std::vector<uint8_t> big(data, data + size);
    while (big.size() < 12000) big.insert(big.end(), data + 64, data + size);
    Check(big, 2);
    // And on worker threads, segments of one block: the stretched input
    // crosses a segment boundary, past which a worker starts inside a code.
    // Threads and a second plain walk are slow: every fourth of these.
    if (size % 16 == 0) Fail(fw_test::CompareThreadedUnsqueeze(big, 0));
  }
  return 0;
}
