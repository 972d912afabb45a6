// The squeezer and the unsqueezer against a sink that fails from a chosen write
// on, as a full disk does: seeded inputs of many shapes and sizes, the failure at
// every position that matters. Each must stop at the first failed write, never
// ask the sink again, and have handed it only blocks that are a prefix of the
// full output. Run under the sanitizers too (make test), which also catch any
// store outside the codec's buffers.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codec/bit_packer.h"
#include "codec/decoder.h"
#include "codec/memory_codec.h"
#include "codec/memory_streams.h"
#include "codec/squeeze_encoder.h"
#include "codec/squeeze_header.h"
#include "full_disk_sink.h"
#include "reference_codec.h"
#include "squeeze_test_util.h"

namespace fw_test {
namespace {

// How many block writes a run with a sink that never fails makes.
int BlocksOf(size_t bytes) {
  return static_cast<int>((bytes + fw::sq::kBlockSize - 1) / fw::sq::kBlockSize);
}

bool IsPrefix(const std::vector<uint8_t>& part, const std::vector<uint8_t>& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Sizes around the block boundaries and a few larger ones, each with one kind
// of seeded data.
std::vector<uint8_t> Input(std::mt19937& rng, int round) {
  static const size_t kSizes[] = {0, 1, 9999, 10000, 10001, 19999, 20001, 33333, 65536, 120000};
  const size_t size = round < 10 ? kSizes[round] : rng() % 150000;
  return SeededData(static_cast<uint32_t>(rng()), size, static_cast<int>(rng() % 4));
}

TEST(FailingSink, TheSqueezerStopsAtTheFirstFailedWrite) {
  static fw::sq::InputBuffer in;
  static fw::sq::OutputBuffer out;
  std::mt19937 rng(20261220);
  for (int round = 0; round < 40; ++round) {
    const std::vector<uint8_t> data = Input(rng, round);
    const std::vector<uint8_t> whole = ref::Squeeze(data, "DATA.BIN");
    const int blocks = BlocksOf(whole.size());
    // The first write, the last, one past the last (never reached), and a few
    // in between.
    std::vector<int> fail_at = {1, blocks, blocks + 1};
    for (int k = 0; k < 3; ++k) fail_at.push_back(1 + static_cast<int>(rng() % blocks));
    for (int fail_from : fail_at) {
      SCOPED_TRACE("round " + std::to_string(round) + ", size " + std::to_string(data.size()) +
                   ", writes fail from " + std::to_string(fail_from));
      fw::sq::MemorySource source(data);
      FullDiskSink sink(fail_from);
      const auto status = fw::sq::SqueezeStream(source, sink, "DATA.BIN", in, out, nullptr);
      EXPECT_FALSE(sink.bad_sizes);
      if (fail_from > blocks) {
        EXPECT_EQ(status, fw::sq::EncodeStatus::kDone);
        EXPECT_EQ(sink.bytes, whole);
        continue;
      }
      EXPECT_EQ(status, fw::sq::EncodeStatus::kWriteFailed);
      EXPECT_EQ(sink.writes, fail_from);  // nothing asked after the failure
      EXPECT_EQ(sink.bytes.size(), static_cast<size_t>(fail_from - 1) * fw::sq::kBlockSize);
      EXPECT_TRUE(IsPrefix(sink.bytes, whole));
      // The buffer stays failed: a flush neither writes nor succeeds.
      EXPECT_FALSE(out.Flush());
      EXPECT_EQ(sink.writes, fail_from);
    }
  }
}

// Bytes put in whole may fill the buffer to exactly a block, which is written
// only when more arrives: the packer writes it first, and stops if that fails.
TEST(FailingSink, ThePackerAfterAnExactlyFullBuffer) {
  static fw::sq::OutputBuffer out;
  for (int fail_from : {0, 1, 2}) {
    SCOPED_TRACE("writes fail from " + std::to_string(fail_from));
    FullDiskSink sink(fail_from);
    out.Attach(&sink);
    for (unsigned i = 0; i < fw::sq::kBlockSize; ++i) ASSERT_TRUE(out.Put(static_cast<uint8_t>(i)));
    fw::sq::BitPacker packer(out);
    const bool put = packer.Put(0x5, 3) && packer.Finish();
    const bool flushed = put && out.Flush();
    EXPECT_EQ(put, fail_from != 1);
    EXPECT_EQ(flushed, fail_from == 0);
    EXPECT_EQ(sink.writes, fail_from == 0 ? 2 : fail_from);
    if (fail_from == 0) {
      ASSERT_EQ(sink.bytes.size(), fw::sq::kBlockSize + 1);
      EXPECT_EQ(sink.bytes.back(), 0x05);
    }
  }
}

// The fast unsqueezer core as the routine drives it: header, decode, and the
// final flush unless a write already failed.
struct Unsqueezed {
  bool write_failed = false;
  bool flush_after_failure = false;  // a flush after the failure said true
};

Unsqueezed FastUnsqueeze(std::span<const uint8_t> file, FullDiskSink& sink) {
  static fw::sq::InputBuffer in;
  static fw::sq::OutputBuffer out;
  static fw::sq::SqueezeHeader header;
  static fw::sq::Decoder decoder;
  Unsqueezed u;
  fw::sq::MemorySource source(file);
  in.Attach(&source);
  if (fw::sq::ReadSqueezeHeader(in, header) != fw::sq::HeaderStatus::kOk) return u;
  out.Attach(&sink);
  u.write_failed = decoder.Decode(in, header.table, out).write_failed;
  if (!u.write_failed) u.write_failed = !out.Flush();
  if (u.write_failed) u.flush_after_failure = out.Flush();
  return u;
}

TEST(FailingSink, TheUnsqueezerStopsAtTheFirstFailedWrite) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    std::vector<uint8_t> file = fw::sq::SqueezeToMemory(Input(rng, round), "DATA.BIN");
    // Every third file gets a random code stream after its header, which may
    // decode to anything, long runs included.
    if (round % 3 == 2) {
      const size_t header = std::min<size_t>(file.size(), 12 + rng() % 40);
      file.resize(header + rng() % 30000);
      for (size_t i = header; i < file.size(); ++i) file[i] = static_cast<uint8_t>(rng());
    }
    const ref::Result whole = ref::Unsqueeze(file);
    if (whole.header != fw::sq::HeaderStatus::kOk) continue;
    const int blocks = BlocksOf(whole.output.size());
    std::vector<int> fail_at = {1, blocks, blocks + 1};
    for (int k = 0; k < 3 && blocks > 0; ++k)
      fail_at.push_back(1 + static_cast<int>(rng() % blocks));
    for (int fail_from : fail_at) {
      if (fail_from < 1) continue;
      SCOPED_TRACE("round " + std::to_string(round) + ", output " +
                   std::to_string(whole.output.size()) + ", writes fail from " +
                   std::to_string(fail_from));
      FullDiskSink sink(fail_from);
      const Unsqueezed u = FastUnsqueeze(file, sink);
      EXPECT_FALSE(sink.bad_sizes);
      if (fail_from > blocks) {
        EXPECT_FALSE(u.write_failed);
        EXPECT_EQ(sink.bytes, whole.output);
        continue;
      }
      EXPECT_TRUE(u.write_failed);
      EXPECT_FALSE(u.flush_after_failure);
      EXPECT_EQ(sink.writes, fail_from);  // nothing asked after the failure
      EXPECT_EQ(sink.bytes.size(), static_cast<size_t>(fail_from - 1) * fw::sq::kBlockSize);
      EXPECT_TRUE(IsPrefix(sink.bytes, whole.output));
    }
  }
}

}  // namespace
}  // namespace fw_test
