// libFuzzer target for the unsqueezer core: any bytes as a squeezed file. The
// fast decoder must agree with the plain bit-by-bit one on the decision, the
// bytes, the checksum and the order of block reads and writes, also when a write
// fails part way. Crashes found here are kept as named cases in
// tests/squeeze/fuzz_regressions_test.cpp.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "../tests/squeeze/differential.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  for (int fail_nth_write : {0, 1 + static_cast<int>(size % 3)}) {
    const std::string diff = fw_test::CompareUnsqueeze(file, fail_nth_write);
    if (!diff.empty()) {
      std::fprintf(stderr, "fast and plain unsqueezer differ: %s\n", diff.c_str());
      std::abort();
    }
  }
  return 0;
}
