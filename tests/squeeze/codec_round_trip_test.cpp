// The fast squeezer against the plain one, and round trips through the fast
// unsqueezer, on seeded data and on the counting and run-length limits.
#include <gtest/gtest.h>

#include <string>

#include "codec/huffman_tree.h"
#include "codec/memory_codec.h"
#include "codec/memory_streams.h"
#include "codec/squeeze_encoder.h"
#include "differential.h"
#include "reference_codec.h"
#include "squeeze_test_util.h"

namespace fw_test {
namespace {

void ExpectRoundTrip(const std::vector<uint8_t>& data, const char* name) {
  const auto fast = fw::sq::SqueezeToMemory(data, name);
  ASSERT_EQ(fast, ref::Squeeze(data, name));
  const auto back = fw::sq::UnsqueezeFromMemory(fast);
  ASSERT_EQ(back.header, fw::sq::HeaderStatus::kOk);
  EXPECT_EQ(back.info.name, std::string(name));
  ASSERT_EQ(back.output, data);
  EXPECT_TRUE(back.checksum_ok);
  EXPECT_EQ(CompareUnsqueeze(fast), "");
}

TEST(CodecRoundTrip, SeededData) {
  const size_t sizes[] = {1, 2, 3, 9999, 10000, 10001, 20000, 65536, 123457};
  uint32_t seed = 1;
  for (size_t size : sizes) {
    for (int kind = 0; kind < 4; ++kind, ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " size " + std::to_string(size));
      ExpectRoundTrip(SeededData(seed, size, kind), "DATA.BIN");
    }
  }
}

TEST(CodecRoundTrip, RunsOf255To258EqualBytes) {
  for (size_t n = 253; n <= 260; ++n) {
    for (uint8_t b : {uint8_t{0x41}, uint8_t{0x00}, uint8_t{0x90}, uint8_t{0xFF}}) {
      SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(b));
      std::vector<uint8_t> data(n, b);
      data.insert(data.begin(), 0x20);
      data.push_back(0x20);
      ExpectRoundTrip(data, "RUN.TXT");
    }
  }
}

TEST(CodecRoundTrip, MoreThan65535OccurrencesOfOneSymbol) {
  std::vector<uint8_t> data;
  for (int i = 0; i < 70000; ++i) data.push_back(i % 2 ? 'a' : 'b');
  data.push_back('c');
  ExpectRoundTrip(data, "BIG.TXT");
  // Long runs push the count symbol 255 and the marker past the cap too.
  ExpectRoundTrip(std::vector<uint8_t>(255 * 70000, 'z'), "RUNS.TXT");
}

// Seventeen byte values occurring 1, 2, 3, 5, ... 2584 times, never next to an
// equal byte: the first tree has a 17-bit code.
std::vector<uint8_t> FibonacciFile() {
  std::vector<int> left;
  int a = 1, b = 2;
  for (int i = 0; i < 17; ++i) {
    left.push_back(a);
    const int c = a + b;
    a = b;
    b = c;
  }
  std::vector<uint8_t> data;
  int prev = -1;
  for (;;) {
    int best = -1;
    for (int v = 0; v < 17; ++v) {
      if (v != prev && left[v] > 0 && (best < 0 || left[v] > left[best])) best = v;
    }
    if (best < 0) break;
    data.push_back(static_cast<uint8_t>('a' + best));
    --left[best];
    prev = best;
  }
  return data;
}

std::string g_progress;
void Record(const char* text) { g_progress += text; }

TEST(CodecRoundTrip, SeventeenFibonacciCountsRescaleFourTimes) {
  const auto data = FibonacciFile();
  ASSERT_EQ(data.size(), 6763u);
  for (size_t i = 1; i < data.size(); ++i) ASSERT_NE(data[i], data[i - 1]);

  static fw::sq::InputBuffer in;
  static fw::sq::OutputBuffer out;
  fw::sq::MemorySource source(data);
  fw::sq::MemorySink sink;
  g_progress.clear();
  ASSERT_EQ(fw::sq::SqueezeStream(source, sink, "FIB.TXT", in, out, Record),
            fw::sq::EncodeStatus::kDone);
  EXPECT_EQ(g_progress,
            "scanning, analyzing, rescaling, rescaling, rescaling, rescaling, squeezing, ");
  EXPECT_EQ(sink.bytes, ref::Squeeze(data, "FIB.TXT"));

  // The final codes: at most 14 bits.
  uint64_t counts[fw::sq::kSymbolCount] = {};
  for (uint8_t c : data) ++counts[c];
  counts[fw::sq::kEndSymbol] = 1;
  static fw::sq::HuffmanTree tree;
  tree.SetCounts(counts);
  tree.Build(nullptr, nullptr);
  int longest = 0;
  for (int s = 0; s < fw::sq::kSymbolCount; ++s)
    longest = std::max<int>(longest, tree.code_length(s));
  EXPECT_LE(longest, 14);
  // And the unscaled first tree really was too deep.
  tree.SetCounts(counts);
  tree.Scale(65535);
  tree.BuildTree();
  EXPECT_FALSE(tree.AssignCodes());

  const auto back = fw::sq::UnsqueezeFromMemory(sink.bytes);
  EXPECT_EQ(back.output, data);
}

TEST(CodecRoundTrip, ScalingWrapsAround16Bits) {
  // Two symbols at the cap: the running sum wraps after the second, so the end
  // symbol is checked against a wrapped sum and counts as an overflow too. The
  // small weights are raised to the divisor 3, and then all are divided by it.
  uint64_t counts[fw::sq::kSymbolCount] = {};
  counts['a'] = 65535;
  counts['b'] = 65535;
  counts['c'] = 1;
  counts[fw::sq::kEndSymbol] = 1;
  static fw::sq::HuffmanTree tree;
  tree.SetCounts(counts);
  tree.Scale(65535);
  EXPECT_EQ(tree.node('a').weight, 65535 / 3);
  EXPECT_EQ(tree.node('c').weight, 1);
  EXPECT_EQ(tree.node(fw::sq::kEndSymbol).weight, 1);
}

}  // namespace
}  // namespace fw_test

namespace fw_test {
namespace {

// Gives other bytes after the rewind, as a file being written meanwhile would.
class ChangingSource : public fw::sq::BlockSource {
 public:
  ChangingSource(std::vector<uint8_t> first, std::vector<uint8_t> second)
      : first_(std::move(first)), second_(std::move(second)) {}
  int ReadBlock(uint8_t* buf, unsigned count) override {
    const auto& v = rewound_ ? second_ : first_;
    size_t n = std::min<size_t>(count, v.size() - pos_);
    std::copy(v.begin() + static_cast<long>(pos_), v.begin() + static_cast<long>(pos_ + n), buf);
    pos_ += n;
    return static_cast<int>(n);
  }
  bool Rewind() override {
    rewound_ = true;
    pos_ = 0;
    return true;
  }

 private:
  std::vector<uint8_t> first_, second_;
  size_t pos_ = 0;
  bool rewound_ = false;
};

TEST(CodecRoundTrip, AFileChangedBetweenThePassesIsNotSqueezed) {
  static fw::sq::InputBuffer in;
  static fw::sq::OutputBuffer out;
  struct Case {
    const char* what;
    std::string first, second;
  } cases[] = {
      {"a byte that the first pass never saw", "aaaabbbb", "aaaabbbc"},
      {"the same bytes in another order", "abcabc", "cbacba"},
      {"bytes added", "abc", "abcabc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChangingSource source(Bytes(c.first), Bytes(c.second));
    fw::sq::MemorySink sink;
    const auto status = fw::sq::SqueezeStream(source, sink, "X", in, out, nullptr);
    if (std::string(c.what) == "the same bytes in another order") {
      // Same symbols and sum: the squeezed file restores the second reading.
      EXPECT_EQ(status, fw::sq::EncodeStatus::kDone);
      EXPECT_EQ(fw::sq::UnsqueezeFromMemory(sink.bytes).output, Bytes(c.second));
    } else {
      EXPECT_EQ(status, fw::sq::EncodeStatus::kInputChanged);
    }
  }
}

TEST(CodecRoundTrip, AFullDiskStopsTheSqueezerWithoutWritingPastItsBuffer) {
  // The disk stays full from the nth block on; the packer finishes the input
  // block it is in, and every code after the failed write must be refused, not
  // stored past the 10,000-byte buffer (it used to be, and the overrun reached
  // the file table).
  static fw::sq::InputBuffer in;
  static fw::sq::OutputBuffer out;
  struct FullSink : fw::sq::BlockSink {
    int left;
    explicit FullSink(int ok_writes) : left(ok_writes) {}
    bool WriteBlock(const uint8_t*, unsigned) override { return left-- > 0; }
  };
  std::vector<uint8_t> data(40000);  // hardly squeezable: four output blocks
  uint32_t seed = 12345;
  for (uint8_t& b : data) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  for (int ok_writes = 0; ok_writes < 3; ++ok_writes) {
    SCOPED_TRACE(ok_writes);
    fw::sq::MemorySource source(data);
    FullSink sink(ok_writes);
    EXPECT_EQ(fw::sq::SqueezeStream(source, sink, "X.TXT", in, out, nullptr),
              fw::sq::EncodeStatus::kWriteFailed);
    EXPECT_LE(out.count(), 10000u + 3u);
  }
}

}  // namespace
}  // namespace fw_test
