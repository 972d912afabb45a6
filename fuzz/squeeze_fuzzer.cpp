// libFuzzer target for the squeezer core: any bytes as a file to squeeze, into a
// sink that refuses every write from a chosen one on, as a full disk does. The
// squeezed bytes must be those of the plain step-by-step encoder, the squeeze
// must stop at the first refused write without asking the sink again, and what
// the sink took must be a prefix of the whole squeezed file. The sanitizers the
// target is built with catch any store outside the codec's buffers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "../tests/squeeze/full_disk_sink.h"
#include "../tests/squeeze/reference_codec.h"
#include "codec/memory_streams.h"
#include "codec/squeeze_encoder.h"

namespace {

using fw_test::FullDiskSink;

fw::sq::InputBuffer g_in;
fw::sq::OutputBuffer g_out;

void Fail(const char* what) {
  std::fprintf(stderr, "squeezer: %s\n", what);
  std::abort();
}

void Check(std::span<const uint8_t> data, int fail_from, const std::vector<uint8_t>& whole) {
  fw::sq::MemorySource source(data);
  FullDiskSink sink(fail_from);
  const auto status = fw::sq::SqueezeStream(source, sink, "FUZZ.BIN", g_in, g_out, nullptr);
  const int blocks = static_cast<int>((whole.size() + fw::sq::kBlockSize - 1) / fw::sq::kBlockSize);
  if (fail_from == 0 || fail_from > blocks) {
    if (status != fw::sq::EncodeStatus::kDone || sink.bytes != whole) Fail("output differs");
    return;
  }
  if (status != fw::sq::EncodeStatus::kWriteFailed) Fail("a refused write was not reported");
  if (sink.writes != fail_from) Fail("the sink was asked again after a refused write");
  if (sink.bytes.size() > whole.size() ||
      !std::equal(sink.bytes.begin(), sink.bytes.end(), whole.begin())) {
    Fail("the blocks written are not a prefix of the squeezed file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks where the disk fills; small inputs are stretched past a
  // few blocks so the failure can meet a block in the middle of the input.
  const int fail_from = data[0] % 5;
  std::vector<uint8_t> input(data + 1, data + size);
  if (data[0] & 0x80) {
    while (!input.empty() && input.size() < 45000) input.insert(input.end(), data + 1, data + size);
  }
  const std::vector<uint8_t> whole = fw_test::ref::Squeeze(input, "FUZZ.BIN");
  Check(input, 0, whole);
  if (fail_from != 0) Check(input, fail_from, whole);
  return 0;
}
